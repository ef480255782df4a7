#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// What happens to one of the module's replies on its way to the program.
struct ReplyFault {
    enum class Kind {
        Delay,        // held back for `delay`
        Duplicate,    // sent twice, the copy `delay` after the reply
        StaleBefore,  // the reply delivered before it comes again, just ahead of it
        Drop,         // never delivered
        Corrupt,      // one bit flipped, so its CRC fails
    };
    Kind kind;
    // The Nth reply, counted from 1, to a request that names `function` (0 for any) and
    // `reg` as its first register (-1 for any).
    int nth = 1;
    std::uint8_t function = 0;
    int reg = -1;
    std::chrono::milliseconds delay{0};
};

// A man in the middle on pseudo-terminals: the program opens Device(), the relay opens the
// module's device and passes requests on as they come, with the line settings the program
// chose, and replies back as the faults say, each reply cut at its own length. A reply
// answers the last request passed on before it.
class LineRelay {
public:
    // Nothing runs when the module's device cannot be opened: Device() is empty then.
    LineRelay(const std::string& moduleDevice, std::vector<ReplyFault> faults);
    ~LineRelay();
    LineRelay(const LineRelay&) = delete;
    LineRelay& operator=(const LineRelay&) = delete;

    const std::string& Device() const { return m_devicePath; }
    // Faults that met their reply so far: a test sees that what it ordered happened.
    int FaultsDone() const { return m_faultsDone; }
    // Requests passed on so far.
    int RequestsSeen() const { return m_requestBytes / 8; }

private:
    struct Held {
        std::chrono::steady_clock::time_point at;
        std::vector<std::uint8_t> bytes;
    };

    void Run();
    void FollowLineSettings();
    void Deliver(const std::vector<std::uint8_t>& reply, std::vector<Held>& held);
    void Send(const std::vector<std::uint8_t>& bytes);

    std::vector<ReplyFault> m_faults;
    int m_programSide = -1;  // the pseudo-terminal's master; its slave is the program's port
    int m_programPort = -1;  // a slave descriptor of our own, to read the settings the program set
    int m_module = -1;
    std::string m_devicePath;
    std::vector<int> m_counted;                // replies each fault has seen match
    std::vector<std::uint8_t> m_lastRequest;   // what the reply now coming answers
    std::vector<std::uint8_t> m_lastDelivered;
    std::atomic<int> m_faultsDone{0};
    std::atomic<int> m_requestBytes{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
