#pragma once

#include <QString>

namespace Vk35Ctl {

// A record's verdict ("PASS", "FAIL", "STOPPED", "DISABLED") as a person reads it in the run's
// language; the record and a script keep the word itself. Any other text stands as it is.
QString ShownVerdict(const QString& verdict);

}  // namespace Vk35Ctl
