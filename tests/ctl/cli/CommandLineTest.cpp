/*
 * Checks ParseCommandLine with the program's own command table, on lines split into words. The
 * tests cover the line defaults and options placed anywhere among operands. They also cover the
 * refusal reason for each kind of wrong line, how repeated and list-valued options end up as typed
 * values, and which options each command's help mentions.
 */
#include "ctl/CommandTable.h"
#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Options.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Vk35Ctl;

namespace {

// Splits on whitespace into storage and returns views into it, so storage must stay unchanged for
// as long as the views are used.
std::vector<std::string_view> Words(const std::string& line, std::vector<std::string>& storage)
{
    std::istringstream in(line);
    storage.clear();
    for (std::string word; in >> word;)
        storage.push_back(word);
    return {storage.begin(), storage.end()};
}

ParsedCommandLine Parse(const std::string& line)
{
    // Static, so the views handed to ParseCommandLine stay valid after the call; each Parse clears
    // and refills it, so no view of an earlier line's words may be used after the next Parse.
    static std::vector<std::string> storage;
    return ParseCommandLine(Vk35CtlCommands(), Words(line, storage));
}

}  // namespace

TEST(CommandLine, LineOptionsStandAnywhereAndDefaultTo9600_8N1AtStation1)
{
    const auto plain = Parse("read COM5");
    ASSERT_TRUE(plain.invocation) << plain.error;
    EXPECT_EQ(plain.invocation->line.baud, 9600u);
    EXPECT_EQ(plain.invocation->line.stopBits, 1);
    EXPECT_EQ(plain.invocation->line.parity, 'N');
    EXPECT_EQ(plain.invocation->station, 1);
    EXPECT_EQ(plain.invocation->timeoutMargin, DefaultTimeoutMargin);
    EXPECT_EQ(plain.invocation->retries, DefaultRetries);

    // Options come before, between and after operands; the operands keep their order, and --parity
    // even is stored as 'E'.
    const auto moved = Parse("read --baud 115200 COM5 --parity even config --stop 2 --address 7 --json");
    ASSERT_TRUE(moved.invocation) << moved.error;
    const Invocation& run = *moved.invocation;
    EXPECT_EQ(run.operands, (std::vector<std::string>{"COM5", "config"}));
    EXPECT_EQ(run.line.baud, 115200u);
    EXPECT_EQ(run.line.stopBits, 2);
    EXPECT_EQ(run.line.parity, 'E');
    EXPECT_EQ(run.station, 7);
    EXPECT_TRUE(run.Has(Json));

    // A margin of 0 is accepted both for a command with no port and for one with two.
    for (const char* line : {"scan --timeout-margin 0", "diff COM1 COM2 --timeout-margin 0"}) {
        const auto margin = Parse(line);
        ASSERT_TRUE(margin.invocation) << margin.error;
        EXPECT_EQ(margin.invocation->timeoutMargin, std::chrono::milliseconds(0)) << line;
    }
    // 0 and 100, the two ends of the retries range, are both accepted; line[0] tells which of the
    // two lines is being checked.
    for (const char* line : {"commission COM1 t.json --retries 0", "apply COM1 f.json --retries 100"}) {
        const auto retries = Parse(line);
        ASSERT_TRUE(retries.invocation) << retries.error;
        EXPECT_EQ(retries.invocation->retries, line[0] == 'c' ? 0 : 100) << line;
    }
}

TEST(CommandLine, WrongLinesAreRefusedWithTheirReason)
{
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"", nullptr},  // the program's help, not a refusal
        {"frobnicate", "unknown command"},
        {"read", "needs more"},
        {"read COM0", "COM1 to COM100"},
        {"read COM101", "COM1 to COM100"},
        {"read ttyUSB0", "COM1 to COM100"},
        {"read COM1 everything", "values, ad, config or all"},
        {"read COM1 --json --csv", "exclude each other"},
        {"read COM1 --baud 9601", "--baud takes one of the module's rates"},
        {"read COM1 --baud", "needs a value"},
        {"read COM1 --stop 1.5", "cannot send 1.5 stop bits"},
        {"read COM1 --parity mark", "--parity takes"},
        {"read COM1 --address 256", "0 to 255"},
        {"read COM1 --dry-run", "read has no option --dry-run"},
        {"save COM1", "needs -o FILE"},
        {"apply COM1", "needs more"},
        {"apply COM1 a.json b.json", "too many arguments"},
        {"scan --ports 0-3", "--ports takes"},
        {"scan --ports 3-1", "--ports takes"},
        {"scan --ports 1,", "--ports takes"},
        {"scan --rates 9600,1000", "--rates takes"},
        {"scan --addresses 0-5", "--addresses takes"},
        {"scan --address 5", "scan has no option --address"},
        {"watch COM1 --interval -1", "--interval takes"},
        {"watch COM1 --count 0", "--count takes"},
        {"scan --timeout-margin -1", "--timeout-margin takes milliseconds"},
        {"save COM1 -o f --timeout-margin 10001", "--timeout-margin takes milliseconds"},
        {"watch COM1 -v", "watch has no option -v"},
        {"read COM1 --retries -1", "--retries takes a number of retries, 0 to 100"},
        {"save COM1 -o f --retries 101", "--retries takes a number of retries, 0 to 100"},
        {"read COM1 --retries two", "--retries takes"},
        {"doctor COM1 --retries 3", "doctor tries nothing again"},
        {"listen COM1 --retries 3", "listen tries nothing again"},
        {"commission COM1", "needs more"},
        {"commission COM1 t.json --renumber 3", "--renumber is for a bus"},
        {"commission COM1 t.json --station 3 --stations 1-4", "--station is for the bench"},
        {"commission COM1 t.json --new-module --stations 1-4", "--new-module is for the bench"},
        {"commission COM1 t.json --new-module --batch", "--new-module speaks of one module"},
        {"commission COM1 t.json --station 248", "a station 1 to 247"},
        {"commission COM1 t.json --stations 0-4", "--stations takes"},
        {"commission COM1 t.json --samples 0", "--samples takes"},
        {"commission COM1 t.json --expect CH9=1±1", "CH9"},
    };
    for (const auto& c : cases) {
        const auto parsed = Parse(c.line);
        // A case with no reason must parse into a help request.
        if (!c.reason) {
            ASSERT_TRUE(parsed.invocation) << c.line;
            EXPECT_TRUE(parsed.invocation->help);
            continue;
        }
        EXPECT_FALSE(parsed.invocation) << c.line;
        // The reason need only appear somewhere in the error text.
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << c.line << " -> " << parsed.error;
    }
}

TEST(CommandLine, ExpectMayBeRepeatedAndNumbersAreKeptAsNumbers)
{
    // Mixes ± and +- in tolerances, and a list with a range in --stations.
    const auto parsed = Parse("commission COM2 cabinet.json --expect CH1=5±1 --batch --expect all=0+-2 --samples 3 "
                              "--stations 3,5-6 --renumber 10");
    ASSERT_TRUE(parsed.invocation) << parsed.error;
    const Invocation& run = *parsed.invocation;
    EXPECT_EQ(run.port, 2);
    const auto expected = run.Value(Expect);
    ASSERT_TRUE(expected);
    ASSERT_TRUE((*expected)[0]);
    EXPECT_EQ((*expected)[0]->value, 0);  // the later all=... wins
    EXPECT_EQ((*expected)[0]->tolerance, 2);
    EXPECT_EQ(run.Value(Samples), 3);
    // The range in 3,5-6 is expanded, giving 3, 5 and 6.
    EXPECT_EQ(run.Value(Stations), (std::vector<int>{3, 5, 6}));
    EXPECT_EQ(run.Value(Renumber), 10);
    // --station stays unset when only --stations is given.
    EXPECT_FALSE(run.Value(Station));
    EXPECT_TRUE(run.Has(Batch));

    const auto scan = Parse("scan --rates 115200,9600 --ports 2-3");
    ASSERT_TRUE(scan.invocation) << scan.error;
    // Rates keep the order they were given in, not sorted.
    EXPECT_EQ(scan.invocation->Value(Rates), (std::vector<unsigned>{115200, 9600}));
    EXPECT_EQ(scan.invocation->Value(Ports), (std::vector<int>{2, 3}));
    const auto watch = Parse("watch COM1 --interval 0.5 --csv log.csv");
    ASSERT_TRUE(watch.invocation) << watch.error;
    // --interval accepts a fraction of a second.
    EXPECT_EQ(watch.invocation->Value(Interval), 0.5);
    EXPECT_EQ(watch.invocation->Value(CsvLog), "log.csv");
    // --count is unset unless given.
    EXPECT_FALSE(watch.invocation->Value(Count));
}

TEST(CommandLine, TheLineOptionsAreHelpedWhereTaken)
{
    // The general help carries the exit status section.
    EXPECT_NE(HelpText(Vk35CtlCommands()).find("Exit status"), std::string::npos);
    EXPECT_NE(HelpText(Vk35CtlCommands(), "read").find("--address"), std::string::npos);
    // ports takes no --address, so its help must not mention it.
    EXPECT_EQ(HelpText(Vk35CtlCommands(), "ports").find("--address"), std::string::npos);
}
