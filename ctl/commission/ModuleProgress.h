#pragma once

#include <chrono>
#include <ostream>
#include <string>

namespace Vk35Ctl {

// A module's commissioning as it goes, on the error stream: a line a step, with the time
// since the module was found, and the sampling as a bar.
class ModuleProgress {
public:
    ModuleProgress(std::ostream& err, std::string label);

    void Rename(std::string label) { m_label = std::move(label); }

    void Step(const std::string& step, const std::string& text);

    // On a terminal a bar that fills; elsewhere one line when the sampling ends.
    void Sample(int taken, int of);

private:
    double Elapsed() const;

    std::ostream& m_err;
    std::string m_label;
    std::chrono::steady_clock::time_point m_start;
    bool m_terminal;
};

// A step's name ("find", "apply", "prove"...) as a person reads it; --json keeps the name itself.
std::string StepName(const std::string& step);

}  // namespace Vk35Ctl
