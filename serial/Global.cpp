#include "serial/Global.h"

#include <array>

namespace Global {

bool TablesReady = false;

namespace {

struct LineRate {
    int baud = 0;
    int code = 0;
};

std::array<LineRate, LineRateCount> LineRates;

}  // namespace

void InitTables()
{
    if (TablesReady)
        return;
    static constexpr std::array<int, LineRateCount> rates = {50,   75,   110,  134,   150,   300,    600,
                                                              1200, 1800, 2400, 4800,  7200,  9600,   19200,
                                                              38400, 57600, 115200, 230400, 460800, 921600};
    for (int i = 0; i < LineRateCount; ++i)
        LineRates[i] = {rates[i], i};
    TablesReady = true;
}

int BaudToCode(int Baudrate)
{
    InitTables();
    for (const auto& row : LineRates)
        if (row.baud == Baudrate)
            return row.code;
    return -1;
}

int CodeToBaud(int code)
{
    InitTables();
    for (const auto& row : LineRates)
        if (row.code == code)
            return row.baud;
    return -1;
}

}  // namespace Global
