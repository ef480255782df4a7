#pragma once

#include "ctl/bus/Doctor.h"

#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

struct ResponseTimes {
    double min = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
};

// Nothing when no reply came.
std::optional<ResponseTimes> Summarize(std::vector<double> responseMs);

struct Finding {
    std::string id;       // "echo", "clash", ...: for scripts
    std::string finding;
    std::string hint;
    // A fact of the line that every program here copes with, told so the user knows it:
    // alone, it leaves the line healthy.
    bool information = false;
};

// True when no finding asks the user to act.
bool NothingToMend(const std::vector<Finding>& findings);

// The findings the report holds, the most likely cause first.
std::vector<Finding> Findings(const DoctorReport& report, const DoctorPlan& plan);

// True when nothing answered at any settings.
bool NothingAnswers(const DoctorReport& report);

}  // namespace Vk35Ctl
