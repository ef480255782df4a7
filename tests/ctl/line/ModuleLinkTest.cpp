/*
 * Checks how ModuleLink turns one read or write into exchanges with a scripted FakeModbusMaster,
 * which can lose requests or replies in a set order, refuse writes or fall silent. Each table row
 * loads the fake's loss queue, makes one call, then checks what reached the module, how many
 * retries the link counted and reported, and what it says went wrong. A write whose echo is lost
 * is settled by reading the register back. The last two tests check that failures are described
 * whole in Chinese and in English.
 */
#include "ctl/line/ModuleLink.h"
#include "ctl/text/Said.h"
#include "tests/ctl/line/FakeModbusMaster.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

using namespace Vk35Ctl;
using Lost = FakeModbusMaster::Lost;

namespace {

constexpr std::uint16_t Reg = 0x003C;
constexpr std::uint16_t Old = 1000;
constexpr std::uint16_t New = 2000;

}  // namespace

TEST(ModuleLink, AWriteWhoseEchoIsLostIsSettledByReadingTheRegisterBack)
{
    // The fake takes one loss entry per exchange. With two retries, losing the request each time
    // gives write, read-back, write, read-back, write, read-back: three writes that never land,
    // and two re-writes plus three read-backs make five retries.
    const struct {
        const char* name;
        std::vector<Lost> lost;  // write, read-back, write, read-back, ...
        bool refused;
        WriteResult result;
        // Refused writes count too, because the fake records a write before it checks the refusal
        // set.
        std::size_t writes;  // that reached the module
        // Every exchange after the first write counts. For a lost request, one read-back that
        // finds 1000 plus one write again make two.
        int retries;  // read-backs of a lost echo included
        // What the fake's register ends with. It is 2000 even when the result is Unknown, because
        // the write behind the lost echo did land.
        std::uint16_t holds;
    } cases[] = {
        {"echo lost, the register holds the value: not written again", {Lost::Reply}, false, WriteResult::Written, 1,
         1, New},
        {"request lost: written again", {Lost::Request}, false, WriteResult::Written, 1, 2, New},
        {"request lost each time: not written", {Lost::Request, Lost::Nothing, Lost::Request, Lost::Nothing,
                                                  Lost::Request, Lost::Nothing},
         false, WriteResult::NotWritten, 0, 5, Old},
        {"echo and every read-back lost: unknown",
         {Lost::Reply, Lost::Reply, Lost::Reply, Lost::Reply}, false, WriteResult::Unknown, 1, 3, New},
        {"a refusal is the module's answer: not tried again", {}, true, WriteResult::NotWritten, 1, 0, Old},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModbusMaster module;
        module.registers[Reg] = Old;
        module.lost.assign(c.lost.begin(), c.lost.end());
        if (c.refused)
            module.refused.insert(Reg);
        // Policy {2} allows two retries after the first try, so a lost echo gets at most three
        // read-backs.
        ModuleLink link(module, {1, "/dev/fake", Line{}, 1}, {2});
        std::vector<std::string> told;
        // The callback hears one line per retry, so its count must match RetriesMade.
        link.OnRetry([&](const std::string& line) { told.push_back(line); });

        EXPECT_EQ(link.Write(Reg, New), c.result);
        EXPECT_EQ(module.written.size(), c.writes);
        EXPECT_EQ(link.RetriesMade(), c.retries);
        EXPECT_EQ(told.size(), static_cast<std::size_t>(c.retries));
        EXPECT_EQ(module.registers[Reg], c.holds);
        // Only a settled write leaves a good last outcome; Unknown and NotWritten keep the
        // failure.
        EXPECT_EQ(link.LastOutcome().Ok(), c.result == WriteResult::Written);
    }
}

TEST(ModuleLink, AReadIsTriedAgainUntilItsRetriesAreSpent)
{
    const struct {
        const char* name;
        // The retry count, and whether silence is tried again. False makes a lost reply final, as
        // a search needs.
        RetryPolicy policy;
        std::vector<Lost> lost;
        bool read;
        std::size_t asked;
    } cases[] = {
        {"two lost replies, then the third answers", {2, true}, {Lost::Reply, Lost::Request}, true, 3},
        {"three lost with two retries", {2, true}, {Lost::Reply, Lost::Reply, Lost::Reply}, false, 3},
        {"no retries asked for", {0, true}, {Lost::Reply}, false, 1},
        {"a search takes silence for an answer", {2, false}, {Lost::Reply}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModbusMaster module;
        module.registers[Reg] = Old;
        module.lost.assign(c.lost.begin(), c.lost.end());
        ModuleLink link(module, {1, "/dev/fake", Line{}, 1}, c.policy);

        const auto value = link.ReadOne(Reg);
        EXPECT_EQ(value.has_value(), c.read);
        if (value) {
            EXPECT_EQ(*value, Old);
        }
        EXPECT_EQ(module.reads.size(), c.asked);
        // Every read past the first is a retry, so the fake's request log fixes the count: three
        // asked means two retries.
        EXPECT_EQ(link.RetriesMade(), static_cast<int>(c.asked) - 1);
    }
}

// A failure told in a record is asked for twice, as the run speaks and in English: each time
// its text must come whole in that language, the read-back that followed a lost echo included.
TEST(ModuleLink, ItsLastErrorSpeaksTheLanguageItIsAskedIn)
{
    // Qt keeps a reference to argc, so these locals must outlive the QCoreApplication built from
    // them. Speak is called only while it exists.
    int argc = 1;
    char name[] = "ctl_line_tests";
    char* argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
    ASSERT_TRUE(Speak(Language::Chinese));
    // Restores English when the test leaves, even after a failed expectation, so later tests run
    // in English.
    struct SpeakEnglishAfter {
        ~SpeakEnglishAfter() { Speak(Language::English); }
    } speakEnglishAfter;

    // Templates of one failure, with %1 for the function code. Line{} shows as 9600 8 N 1, and the
    // address's two 1s show as COM1 and station 1.
    const std::string english =
        "no reply to function %1 at register 0x003C from COM1 (/dev/fake) at 9600 8 N 1, station 1";
    const std::string chinese = "COM1 (/dev/fake)，9600 8 N 1，站地址 1 没有应答功能码 %1、寄存器 0x003C 的请求";
    // Replaces only the first %1; each template has exactly one.
    const auto fill = [](std::string text, const char* code) { return text.replace(text.find("%1"), 2, code); };
    const struct {
        const char* name;
        bool write;
        std::vector<Lost> lost;
        std::string english;
        std::string shown;
    } cases[] = {
        {"a read nobody answers", false, {Lost::Reply}, fill(english, "03"), fill(chinese, "03")},
        {"a lost echo whose read-back is lost too", true, {Lost::Reply, Lost::Reply},
         fill(english, "06") + "; reading the register back failed too: " + fill(english, "03"),
         fill(chinese, "06") + "；回读该寄存器也失败: " + fill(chinese, "03")},
        {"a lost write that reads back the old value", true, {Lost::Request},
         fill(english, "06") + "; it reads back 1000, not 2000", fill(chinese, "06") + "；回读值为 1000，而不是 2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModbusMaster module;
        module.registers[Reg] = Old;
        module.lost.assign(c.lost.begin(), c.lost.end());
        // With no retries, a lost echo gets a single read-back and a lost request is not written
        // again, leaving the old 1000 to report.
        ModuleLink link(module, {1, "/dev/fake", Line{}, 1}, {0});
        if (c.write)
            EXPECT_NE(link.Write(Reg, New), WriteResult::Written);
        else
            EXPECT_FALSE(link.ReadOne(Reg));

        // Both texts come from calling LastError after the failure, so it must render in whichever
        // language is current when asked.
        const Said said = InBoth([&] { return link.LastError(); });
        EXPECT_EQ(said.english, c.english);
        EXPECT_EQ(said.shown, c.shown);
    }
}

// A gateway's codes are named as the module's own are, in the language the failure is asked in.
TEST(ModuleLink, AnExceptionIsNamedInBothLanguages)
{
    int argc = 1;
    char name[] = "ctl_line_tests";
    char* argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
    ASSERT_TRUE(Speak(Language::Chinese));
    struct SpeakEnglishAfter {
        ~SpeakEnglishAfter() { Speak(Language::English); }
    } speakEnglishAfter;

    const struct {
        std::uint8_t code;
        const char* english;
        const char* shown;
    } cases[] = {
        {0x02, "exception 02 (illegal data address)", "异常码 02 (非法数据地址)"},
        {0x0A, "exception 0A (gateway path unavailable)", "异常码 0A (网关路径不可用)"},
        {0x0B, "exception 0B (no answer from the module behind the gateway)", "异常码 0B (网关目标设备无响应)"},
        {0x0C, "exception 0C (an exception Modbus does not name)", "异常码 0C (未知异常)"},
    };
    // A TCP address, as a gateway is reached. Its fields only shape the text around the exception
    // name, and the checks look for that name alone.
    const ModuleAddress address{0, "tcp://127.0.0.1:502", Line{}, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        // Function 0x03 at Reg. Code 0x0C has no name of its own and must fall back to the generic
        // wording.
        const Said said = InBoth([&] { return DescribeFailure({Failure::Exception, c.code}, address, 0x03, Reg); });
        EXPECT_NE(said.english.find(c.english), std::string::npos) << said.english;
        EXPECT_NE(said.shown.find(c.shown), std::string::npos) << said.shown;
    }
}
