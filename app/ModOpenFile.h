#pragma once

#include <QString>

namespace ModOpenFile {

// Shows the opened window without taking the focus from ours.
inline constexpr int SW_SHOWNOACTIVATE = 4;

// Opens a document or a web address with the desktop's default handler; a relative
// document is looked for in `folder`. Whether it opened is not looked at.
void ShellOpen(const QString& file, const QString& folder, int windowState);

}  // namespace ModOpenFile
