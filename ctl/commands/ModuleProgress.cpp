/*
 * Prints timed progress lines on the error stream, each led by the label and the seconds since
 * construction. Step writes one finished line. Sample redraws a 20-column bar in place with a
 * carriage return when stderr is a terminal; elsewhere it prints only the final sample, so a log
 * gets one line.
 */
#include "ctl/commands/ModuleProgress.h"

#include <unistd.h>

#include <cstdio>

namespace Vk35Ctl {

namespace {

constexpr int BarWidth = 20;

}  // namespace

ModuleProgress::ModuleProgress(std::ostream& err, std::string label)
    : m_err(err), m_label(std::move(label)), m_start(std::chrono::steady_clock::now()),
      m_terminal(isatty(STDERR_FILENO) == 1)
{
}

void ModuleProgress::Step(const std::string& step, const std::string& text)
{
    char head[64];
    std::snprintf(head, sizeof head, "%-8s %7.2f s  ", step.c_str(), Elapsed());
    m_err << m_label << "  " << head << text << std::endl;
}

void ModuleProgress::Sample(int taken, int of)
{
    if (!m_terminal && taken < of)
        return;
    // With 3 of 12 taken, 3*20/12 fills 5 columns; a total of zero counts as a full bar.
    const int filled = of > 0 ? taken * BarWidth / of : BarWidth;
    char head[64];
    std::snprintf(head, sizeof head, "%-8s %7.2f s  ", "sample", Elapsed());
    m_err << (m_terminal ? "\r" : "") << m_label << "  " << head << "[" << std::string(filled, '#')
          << std::string(BarWidth - filled, '.') << "] " << taken << "/" << of << (taken == of ? "\n" : "")
          << std::flush;
}

double ModuleProgress::Elapsed() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

}  // namespace Vk35Ctl
