#pragma once

#include "ctl/module/PortSearch.h"

#include <QMap>
#include <QString>

namespace Vk35Ctl {

// Searches serial ports and device servers at the same time. A device server's serial side
// keeps the rate it was set to, so behind one only `serverBaud` is tried, the rate its
// replies are timed by. A transparent server is asked at station 0 as a serial line is, unless
// stations are given; a gateway is asked station by station, 1 to 247 unless given, and never
// at 0, which it may take for a broadcast that nobody answers.
SearchResult SearchPortsAndServers(const SearchPlan& plan, unsigned serverBaud, const QMap<int, QString>& devices,
                                   const std::function<std::unique_ptr<ModbusMaster>()>& newMaster);

}  // namespace Vk35Ctl
