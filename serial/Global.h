#pragma once

// The line-rate table: which baud rates the serial library can set, and its code for each.
namespace Global {

inline constexpr int LineRateCount = 20;

extern bool TablesReady;

// Fills the table once; later calls do nothing.
void InitTables();

// The library's line-rate code of a baud rate, or -1 when the table has no such rate.
int BaudToCode(int Baudrate);

// The baud rate of a line-rate code, or -1 for an unknown code.
int CodeToBaud(int code);

}  // namespace Global
