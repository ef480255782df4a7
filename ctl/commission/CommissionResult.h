#pragma once

#include "ctl/files/Records.h"
#include "ctl/module/Commission.h"

#include <QJsonObject>

#include <ostream>
#include <string>
#include <vector>

namespace Vk35Ctl {

// "step: what; next: what to try", one line for each thing that kept the module from passing.
std::string ReasonLine(const Reason& reason);

// A module's result on `out`: a line of JSON, or a line with a line per reason below it.
// `notKept` says why the record or its row could not be kept, naming the file: then the
// module is NOT RECORDED, whatever its checks said, with what was written to it.
void PrintResult(const CommissioningRecord& record, const std::vector<Reason>& reasons, const WrittenRecord& written,
                 const std::string& notKept, bool json, std::ostream& out);

}  // namespace Vk35Ctl
