#pragma once

#include "tests/support/Pty.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <termios.h>

// Something on a pseudo-terminal that is not a module, played by the test on the master side.
class LinePeer : public QObject {
public:
    enum class Behaviour {
        Noise,                      // answers each probe with bytes that are no frame
        WrongCrc,                   // answers each probe with a reply whose CRC is wrong
        StaleReplyBeforeEachProbe,  // puts a right reply on the line whenever the rate changes
        Flood,                      // never falls silent
        Echo,                       // hands each probe back, as an adapter that hears itself
        EchoThenReply,              // that adapter with a module behind it
    };

    LinePeer(Pty& line, Behaviour behaviour);

    // How often it has put something on the line.
    int Reactions() const { return m_reactions; }

    // The reply a module would give to the probe, CRC and all.
    static QByteArray RightReply();

private:
    void Poll();
    void Put(const QByteArray& bytes);

    Pty& m_line;
    Behaviour m_behaviour;
    QTimer m_timer;
    QByteArray m_heard;
    speed_t m_lastSpeed;
    int m_reactions = 0;
};
