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
    QString host;  // this computer's name, kept with every station it hands out
    std::optional<int> stationFrom;  // --station: count from it, not give a module the station it held
    // --new-module: a module whose ID holds a station already is another module, not the one
    // that holds it, and gets a station of its own.
    bool newModule = false;
    bool batch = false;
    bool json = false;
};

}  // namespace Vk35Ctl
