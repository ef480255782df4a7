/*
 * Drives PosixRawLine against a pseudo-terminal whose other side the test reads and writes through
 * Pty. The tests check the speed Open sets, that bytes pass both ways, how Discard and
 * DroppedOnOpen count bytes left waiting, that Listen access refuses Send, that a hang-up reads as
 * Failed rather than Silence, and that an ordinary file is refused at Open.
 */
#include "ctl/line/PosixRawLine.h"
#include "tests/support/Pty.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <thread>

using namespace Vk35Ctl;
using namespace std::chrono_literals;
using Wait = RawLine::Wait;
using Access = RawLine::Access;

namespace {

// Its 19200 is the speed the settings check below expects as B19200.
const Line TestLine{19200, 1, 'N'};
// Far longer than bytes already written take to come out of a pseudo-terminal.
constexpr auto Generous = 5s;

// Copies Bytes into a QByteArray so they compare directly with what Pty reads.
QByteArray Text(const Module1::Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

TEST(PosixRawLine, CarriesBytesBothWaysAndDropsWhatCameBeforeADiscard)
{
    Pty pty;
    ASSERT_TRUE(pty.IsValid());
    PosixRawLine line;
    ASSERT_EQ(line.Open(pty.SlavePath().toStdString(), TestLine, Access::Talk), "");
    // The settings come from the pseudo-terminal itself, so they show what Open applied to the
    // device.
    const termios settings = pty.LineSettings();
    EXPECT_EQ(cfgetospeed(&settings), speed_t{B19200});

    const Module1::Bytes request{0x01, 0x03, 0x00, 0x1E, 0x00, 0x01, 0xE4, 0x0C};
    ASSERT_TRUE(line.Send(request));
    EXPECT_EQ(pty.Read(static_cast<int>(request.size()), 5000), Text(request));

    pty.Write("stale");
    Module1::Bytes heard;
    ASSERT_EQ(line.ReadSome(heard, 2, Generous), Wait::Bytes);
    EXPECT_EQ(heard, (Module1::Bytes{'s', 't'}));  // no more than the room given
    // Five bytes were written and two read, so three remain for Discard to count.
    EXPECT_EQ(line.Discard(), 3u);
    pty.Write("reply");
    heard.clear();
    // ReadSome may return fewer bytes than are waiting, so the loop keeps reading until all five
    // are in or a call returns anything but Bytes.
    while (heard.size() < 5 && line.ReadSome(heard, 16, Generous) == Wait::Bytes) {
    }
    EXPECT_EQ(heard, (Module1::Bytes{'r', 'e', 'p', 'l', 'y'}));
    // With nothing left on the line, a short wait ends as Silence, not Failed.
    EXPECT_EQ(line.ReadSome(heard, 16, 20ms), Wait::Silence);
}

TEST(PosixRawLine, TellsWhatWaitedInThePortWhenItWasOpened)
{
    Pty pty;
    ASSERT_TRUE(pty.IsValid());
    PosixRawLine line;
    ASSERT_EQ(line.Open(pty.SlavePath().toStdString(), TestLine, Access::Talk), "");
    EXPECT_EQ(line.DroppedOnOpen(), 0u);
    // Bytes written while the port is closed wait in the pseudo-terminal for the next Open.
    line.Close();
    pty.Write("late reply");
    // Far longer than a pseudo-terminal takes to hand written bytes to the other side.
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(line.Open(pty.SlavePath().toStdString(), TestLine, Access::Talk), "");
    // Ten is the length of "late reply", all of it dropped by the reopen.
    EXPECT_EQ(line.DroppedOnOpen(), 10u);
}

TEST(PosixRawLine, APortOpenedToListenCannotSend)
{
    Pty pty;
    ASSERT_TRUE(pty.IsValid());
    PosixRawLine line;
    ASSERT_EQ(line.Open(pty.SlavePath().toStdString(), TestLine, Access::Listen), "");
    // Pty.Read then waits 200 ms and must find nothing, so a refused Send writes no byte.
    EXPECT_FALSE(line.Send({0x01}));
    EXPECT_TRUE(pty.Read(1, 200).isEmpty());
}

TEST(PosixRawLine, AHungUpLineFailsInsteadOfReadingAsSilence)
{
    Pty pty;
    ASSERT_TRUE(pty.IsValid());
    PosixRawLine line;
    ASSERT_EQ(line.Open(pty.SlavePath().toStdString(), TestLine, Access::Talk), "");
    // After the hang-up, ReadSome must report Failed within its wait instead of waiting it out as
    // Silence.
    pty.HangUp();
    Module1::Bytes heard;
    EXPECT_EQ(line.ReadSome(heard, 16, Generous), Wait::Failed);
}

TEST(PosixRawLine, AFileIsNoSerialLine)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    PosixRawLine line;
    const std::string why = line.Open(file.fileName().toStdString(), TestLine, Access::Talk);
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // the prefix, and prints the message on failure.
    EXPECT_EQ(why.rfind("not a serial line: ", 0), 0u) << why;
}
