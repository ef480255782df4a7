#pragma once

#include "protocol/Requests.h"

#include <string_view>
#include <vector>

// The window's side of every request and reply: which button asks for which request, what it
// empties first, where the chosen entry and the typed value come from, and which controls show
// each kind of reply. Controls are named as in the form; the window resolves every name when it
// is built and stops at once on a name it does not have.
namespace WindowBindings {

// How a control is emptied before its reply arrives. Blank and Empty are text boxes, a
// Selection is a list, Dashes the AD value's label.
enum class ClearAction { Blank, Empty, Selection, Dashes };

struct Clear {
    std::string_view control;
    ClearAction action;
};

struct Button {
    std::string_view button;
    Requests::Request request;
    std::vector<Clear> before;        // at the click, whatever follows
    std::vector<Clear> afterChoices;  // once the channel and the entry are chosen
    std::string_view list;            // the list whose chosen entry is sent
    std::string_view field;           // the text box whose value is sent
};

// Every read and set button of the window, hidden ones included.
const std::vector<Button>& Buttons();

// Where a reply of one kind shows: its values in these boxes, in order, and the entry it names
// in this list. An AD value in volts or milliamperes always goes to SignalLabel.
struct ReplyTarget {
    int kind;
    std::vector<std::string_view> boxes;
    std::string_view list;
};

const std::vector<ReplyTarget>& ReplyTargets();

inline constexpr std::string_view StationBox = "Slaveaddr";
inline constexpr std::string_view ChannelList = "CHx";
inline constexpr std::string_view SignalLabel = "MAV";

}  // namespace WindowBindings
