#include "tests/detect/LinePeer.h"

#include "codec/Module1.h"

namespace {

constexpr int ProbeSize = 8;
constexpr int PollMs = 2;

speed_t LineSpeed(const Pty& line)
{
    const termios settings = line.LineSettings();
    return cfgetospeed(&settings);
}

}  // namespace

LinePeer::LinePeer(Pty& line, Behaviour behaviour)
    : m_line(line), m_behaviour(behaviour), m_lastSpeed(LineSpeed(line))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(PollMs);
    connect(&m_timer, &QTimer::timeout, this, &LinePeer::Poll);
    m_timer.start();
}

QByteArray LinePeer::RightReply()
{
    const Module1::Bytes reply =
        Module1::AppendCrc({0x00, 0x03, 0x0A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A});
    return QByteArray(reinterpret_cast<const char*>(reply.data()), static_cast<qsizetype>(reply.size()));
}

void LinePeer::Put(const QByteArray& bytes)
{
    m_line.Write(bytes);
    ++m_reactions;
}

void LinePeer::Poll()
{
    m_heard += m_line.ReadAvailable();
    const QByteArray probe = m_heard.left(ProbeSize);
    const bool probeHeard = probe.size() == ProbeSize;
    if (probeHeard)
        m_heard.clear();

    switch (m_behaviour) {
    case Behaviour::Noise:
        if (probeHeard)
            Put(QByteArray::fromHex("FF00F0550FAA3C"));
        break;
    case Behaviour::WrongCrc:
        if (probeHeard) {
            QByteArray reply = RightReply();
            reply[reply.size() - 1] = static_cast<char>(reply.back() ^ 0x5A);
            Put(reply);
        }
        break;
    case Behaviour::StaleReplyBeforeEachProbe: {
        const speed_t speed = LineSpeed(m_line);
        if (speed != m_lastSpeed) {
            m_lastSpeed = speed;
            Put(RightReply());
        }
        break;
    }
    case Behaviour::Flood:
        Put(QByteArray(ProbeSize, '\x55'));
        break;
    case Behaviour::Echo:
        if (probeHeard)
            Put(probe);
        break;
    case Behaviour::EchoThenReply:
        if (probeHeard)
            Put(probe + RightReply());
        break;
    }
}
