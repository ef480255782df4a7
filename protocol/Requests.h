#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What every read and set button of the window asks of the module: one row a button, and
// the one function that turns a row and the window's inputs into a request or a refusal.
namespace Requests {

// How a control is emptied before its reply arrives. Blank and Empty are text boxes, a
// Selection is a list, Dashes the AD value's caption.
enum class ClearAction { Blank, Empty, Selection, Dashes };

struct Clear {
    std::string_view control;
    ClearAction action;

    bool operator==(const Clear&) const = default;
};

// Whether PendingRequest takes the row's kind at the click, or only once every check passed.
enum class KindSet { First, AfterChecks };

// The second word of the request: the register count of a read, or the value of a write.
enum class Operand {
    OneRegister,
    EightRegisters,
    RestartCode,
    ResetCode,
    ListPosition,    // the chosen entry's position is the value
    AnalogTypeCode,  // the code of the chosen analog type
    SensorTypeCode,  // the code of the chosen sensor type
    Tenths,          // the text box's value in tenths
    StationAddress,  // the text box's value as a new station address
};

struct Row {
    std::string_view button;
    int kind;
    KindSet kindSet;
    std::vector<Clear> before;  // done at the click, whatever follows
    // reg is the base of eight registers, one a channel; refused while no channel is chosen.
    bool perChannel;
    std::string_view list;  // the list whose entry must be chosen (checked after the channel)
    int entries;            // the entries of that list the module knows
    std::vector<Clear> afterCheck;
    std::uint8_t function;
    std::uint16_t reg;
    Operand operand;
    std::string_view field;         // the text box holding a write's value
    std::string_view fieldRefusal;  // shown when that value cannot be sent
};

// Every button's row: the plain reads, the reads of the chosen channel, then the writes.
const std::vector<Row>& Table();
const Row* Find(std::string_view button);

// What the window holds when the button is clicked.
struct Inputs {
    std::string station;  // the station address text
    int channel = -1;     // list position of the channel, -1 for none
    int position = -1;    // list position of the row's list, -1 for none
    std::string fieldText{};
};

// What a click does, in order: clear, set the kind, then send the text or show the refusal.
struct Outcome {
    std::vector<Clear> clears;
    std::optional<int> kind;
    std::string text;          // the request as hex text, without its CRC; empty when refused
    std::string_view refusal;  // the prompt to show; empty when sent

    bool Refused() const { return !refusal.empty(); }
};

Outcome Build(const Row& row, const Inputs& inputs);

}  // namespace Requests
