#pragma once

#include "ReplyDecoders.h"

namespace Ui {
class frmMain;
}

// Puts what a reply means on the window's controls: the texts into their boxes and the
// value label, the selection into its list.
void ShowDecoded(const ReplyDecoders::Decoded& decoded, Ui::frmMain& form);
