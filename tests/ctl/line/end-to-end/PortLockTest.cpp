/*
 * Checks that a second lock on a port already held is refused with the holder's process id, and
 * that destroying the holder frees the port.
 */
#include "ctl/line/PortLock.h"
#include "tests/support/Pty.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Vk35Ctl;

TEST(PortLock, ASecondHolderIsToldWhoHasThePort)
{
    Pty pty;
    ASSERT_TRUE(pty.IsValid());
    const std::string device = pty.SlavePath().toStdString();
    {
        PortLock first(device);
        ASSERT_EQ(first.Take(), "");
        // Both locks are in this one process, so the refusal names the test's own pid.
        PortLock second(device);
        EXPECT_EQ(second.Take(), "is in use by another program (pid " + std::to_string(::getpid()) + ")");
    }
    PortLock after(device);
    EXPECT_EQ(after.Take(), "") << "the lock goes with its holder";
}
