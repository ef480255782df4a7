#include "app/ModOpenFile.h"

#include <QDesktopServices>
#include <QUrl>

namespace ModOpenFile {

// The desktop's handler decides how its window appears: the window state has no way to reach it.
void ShellOpen(const QString& file, const QString& folder, [[maybe_unused]] int windowState)
{
    QDesktopServices::openUrl(QUrl::fromUserInput(file, folder));
}

}  // namespace ModOpenFile
