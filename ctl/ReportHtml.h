#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <vector>

namespace Vk35Ctl {

// One self-contained page for these records: a summary, then each module with its line,
// configuration and a trend of every channel's samples. It needs nothing beyond itself, so
// it opens offline; every text from a record is escaped.
QByteArray ReportHtml(const std::vector<QJsonObject>& records);

// The records in brief, for scripts.
QJsonObject ReportSummary(const std::vector<QJsonObject>& records);

}  // namespace Vk35Ctl
