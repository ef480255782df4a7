#pragma once

#include <QByteArray>
#include <QString>

#include <termios.h>

// A pseudo-terminal whose slave side the tool opens as a serial port while the test
// plays the far end on the master side. The test keeps a slave descriptor of its own
// open, so the master never sees a hang-up when the tool closes the port, and the line
// settings the tool chose can be read at any time.
class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool IsValid() const { return m_master >= 0 && m_slave >= 0; }
    QString SlavePath() const { return m_slavePath; }

    void Write(const QByteArray& bytes);
    // Writes what the line takes at once, as a device that never waits; returns how much.
    qsizetype TryWrite(const char* bytes, qsizetype count);
    // Reads until `count` bytes have come or `timeoutMs` has passed.
    QByteArray Read(int count, int timeoutMs);
    // Everything that arrives within `timeoutMs`.
    QByteArray ReadFor(int timeoutMs);
    // What has arrived so far, without waiting.
    QByteArray ReadAvailable();

    termios LineSettings() const;

    // The far end goes away: the tool's side sees a hang-up.
    void HangUp();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
