#pragma once

#include "ctl/line/ModuleLink.h"
#include "ctl/module/Commission.h"
#include "ctl/module/ModuleConfig.h"

#include <QString>

#include <optional>
#include <string>

namespace Vk35Ctl {

// Everything a commissioning run keeps from its command line and its template.
struct CommissionSetup {
    std::string portText;  // "COM3"
    ModuleAddress port;
    ModuleConfig templateConfig;
    CommissionRequest request;
    QString records;
    QString operatorName;
    std::optional<int> stationFrom;  // --station: count from it, not give a module the station it held
    bool batch = false;
    bool json = false;
};

}  // namespace Vk35Ctl
