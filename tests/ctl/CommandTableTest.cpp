#include "ctl/CommandTable.h"
#include "ctl/cli/ExitCodes.h"
#include "ctl/commands/Dispatch.h"
#include "serial/AppSettings.h"
#include "tests/support/Pty.h"
#include "tests/support/TempSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <sstream>

using namespace Vk35Ctl;

namespace {

constexpr int SpyStatus = 42;
std::vector<std::size_t> ran;  // the rows whose functions ran

template <std::size_t Row>
int Spy(const Invocation&, Context&)
{
    ran.push_back(Row);
    return SpyStatus;
}

template <std::size_t... Rows>
constexpr std::array<RunFunction, sizeof...(Rows)> Spies(std::index_sequence<Rows...>)
{
    return {Spy<Rows>...};
}

constexpr auto SpyOfRow = Spies(std::make_index_sequence<64>());

// The table with each command's function replaced by a spy of its own.
CommandTable SpiedTable()
{
    CommandTable table = Vk35CtlCommands();
    if (table.commands.size() > SpyOfRow.size())
        ADD_FAILURE() << "more commands than spies";
    for (std::size_t row = 0; row < std::min(table.commands.size(), SpyOfRow.size()); ++row)
        table.commands[row].run = SpyOfRow[row];
    return table;
}

// A line the synopsis shows: COMn is COM1, any other placeholder a word, what is optional left out.
std::vector<std::string> LineOf(std::string_view synopsis)
{
    std::istringstream in{std::string(synopsis)};
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        if (word.front() == '[')
            continue;
        const bool placeholder = std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isupper(c); });
        words.push_back(word == "COMn" ? "COM1" : placeholder ? "x" : word);
    }
    return words;
}

// True when `text` holds `word` standing on its own, not as part of a longer option.
bool Mentions(const std::string& text, std::string_view word)
{
    const auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !part(text[at - 1])) && (end == text.size() || !part(text[end])))
            return true;
    }
    return false;
}

class CommandTableTest : public testing::TestWithParam<std::string_view> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.IsValid());
        QCoreApplication::setApplicationName(QStringLiteral("vk35tool"));
        AppSettings settings;
        settings.setValue(QStringLiteral("Ports/COM1"), m_pty.SlavePath());
        settings.sync();
        ran.clear();
    }

    const CommandRow& Row() const
    {
        const CommandRow* row = FindCommand(Vk35CtlCommands(), GetParam());
        EXPECT_NE(row, nullptr);
        return *row;
    }

    std::size_t RowIndex() const { return static_cast<std::size_t>(&Row() - Vk35CtlCommands().commands.data()); }

    // The exit status of the line with the spied table; what was written goes to `out` and `err`.
    int Dispatch(const std::vector<std::string>& words)
    {
        const std::vector<std::string_view> args(words.begin(), words.end());
        return RunCommandLine(m_table, args, m_out, m_err);
    }

    TempSettings m_settings;
    Pty m_pty;
    CommandTable m_table = SpiedTable();
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_P(CommandTableTest, HelpNamesTheCommandAndEveryOption)
{
    const CommandRow& row = Row();
    const std::string help = HelpText(Vk35CtlCommands(), row.name);
    EXPECT_EQ(help.rfind("Usage: vk35ctl " + std::string(row.name), 0), 0u) << help;
    std::vector<OptionSpec> options = row.options;
    if (row.lineOptions)
        options.insert(options.end(), Vk35CtlCommands().lineOptions.begin(), Vk35CtlCommands().lineOptions.end());
    for (const OptionSpec& option : options)
        EXPECT_TRUE(Mentions(help, option.name)) << row.name << " --help does not tell of " << option.name;
    EXPECT_TRUE(Mentions(HelpText(Vk35CtlCommands()), row.synopsis)) << row.synopsis;

    EXPECT_EQ(Dispatch({std::string(row.name), "--help"}), ExitCode::Done);
    EXPECT_EQ(m_out.str(), help);
    EXPECT_TRUE(ran.empty());
}

TEST_P(CommandTableTest, ItsSynopsisReachesItsFunction)
{
    const CommandRow& row = Row();
    EXPECT_NE(row.run, nullptr);
    EXPECT_EQ(Dispatch(LineOf(row.synopsis)), SpyStatus) << m_err.str();
    EXPECT_EQ(ran, std::vector<std::size_t>{RowIndex()});
}

TEST_P(CommandTableTest, AnUnknownOptionIsRefusedAsUsage)
{
    const CommandRow& row = Row();
    std::vector<std::string> line = LineOf(row.synopsis);
    line.push_back("--no-such-option");
    EXPECT_EQ(Dispatch(line), ExitCode::Usage);
    EXPECT_NE(m_err.str().find(std::string(row.name) + " has no option --no-such-option"), std::string::npos)
        << m_err.str();
    EXPECT_TRUE(ran.empty());
}

std::vector<std::string_view> CommandNames()
{
    std::vector<std::string_view> names;
    for (const CommandRow& row : Vk35CtlCommands().commands)
        names.push_back(row.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandTableTest, testing::ValuesIn(CommandNames()),
                         [](const testing::TestParamInfo<std::string_view>& info) { return std::string(info.param); });

}  // namespace
