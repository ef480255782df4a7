/*
 * Writes a module's commissioning progress to the error stream. Each line starts with the label,
 * then a head made of the translated step name padded to a column and the seconds since
 * construction. Step writes one line per call. Sample redraws a bar in place with a carriage
 * return when stderr is a terminal; elsewhere it writes only the finished bar. Rename changes the
 * label of every later line.
 */
#include "ctl/commission/ModuleProgress.h"

#include "ctl/files/Table.h"
#include "ctl/text/Tr.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace Vk35Ctl {

namespace {

constexpr int BarWidth = 20;
constexpr std::size_t StepColumns = 8;

// The step's name, then the time since the module was found.
std::string Head(const std::string& step, double elapsed)
{
    const std::string name = StepName(step);
    char time[32];
    std::snprintf(time, sizeof time, " %7.2f s  ", elapsed);
    // The name is padded to eight terminal columns, not bytes, so translated names line up; a
    // longer name gets no padding.
    return name + std::string(StepColumns - std::min(StepColumns, TerminalColumns(name)), ' ') + time;
}

}  // namespace

// The start is taken here, so every elapsed time counts from construction; m_terminal is decided
// once from stderr itself, whatever stream m_err is.
ModuleProgress::ModuleProgress(std::ostream& err, std::string label)
    : m_err(err), m_label(std::move(label)), m_start(std::chrono::steady_clock::now()),
      m_terminal(isatty(STDERR_FILENO) == 1)
{
}

void ModuleProgress::Step(const std::string& step, const std::string& text)
{
    m_err << m_label << "  " << Head(step, Elapsed()) << text << std::endl;
}

void ModuleProgress::Sample(int taken, int of)
{
    // Off a terminal, each unfinished sample is dropped so a log gets a single bar line.
    if (!m_terminal && taken < of)
        return;
    // Example: 5 of 8 taken fills 5*20/8 = 12 marks and 8 dots; an `of` of 0 draws a full bar.
    const int filled = of > 0 ? taken * BarWidth / of : BarWidth;
    m_err << (m_terminal ? "\r" : "") << m_label << "  " << Head("sample", Elapsed()) << "[" << std::string(filled, '#')
          << std::string(BarWidth - filled, '.') << "] " << taken << "/" << of << (taken == of ? "\n" : "")
          << std::flush;
}

std::string StepName(const std::string& step)
{
    static const std::pair<const char*, const char*> Names[] = {
        {"find", QT_TRANSLATE_NOOP("step", "find")},       {"found", QT_TRANSLATE_NOOP("step", "found")},
        {"start", QT_TRANSLATE_NOOP("step", "start")},     {"read", QT_TRANSLATE_NOOP("step", "read")},
        {"apply", QT_TRANSLATE_NOOP("step", "apply")},     {"confirm", QT_TRANSLATE_NOOP("step", "confirm")},
        {"recover", QT_TRANSLATE_NOOP("step", "recover")}, {"sample", QT_TRANSLATE_NOOP("step", "sample")},
        {"prove", QT_TRANSLATE_NOOP("step", "prove")},     {"retry", QT_TRANSLATE_NOOP("step", "retry")},
    };
    for (const auto& [name, text] : Names)
        if (step == name)
            return Tr("step", text);
    return step;
}

double ModuleProgress::Elapsed() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

}  // namespace Vk35Ctl
