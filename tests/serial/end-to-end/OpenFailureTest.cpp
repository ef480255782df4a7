// Real open failures, produced as they happen on a user's machine, and the reason each
// one gives in the message.
#include "serial/QtPortLibrary.h"
#include "tests/support/Pty.h"

#include <QProcess>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

enum Situation { NotPresent, WithoutPermission, HeldByAnotherProgram, NotASerialDevice };

// Why `device` would not open through the serial layer, asked from this process.
QString OpenFailureHere(const QString& device)
{
    QtPortLibrary library([device](int) { return device; });
    if (library.sio_open(1) == SIO_OK)
        return {};
    return QString::fromStdString(library.LastErrorText(1));
}

// The same, asked by a program of its own running as an ordinary user: the tests run as
// root, for whom every device's access rights give way.
QString OpenFailureAsOrdinaryUser(const QString& device)
{
    QProcess opener;
    opener.setProgram(QStringLiteral(PORT_OPENER_PATH));
    opener.setArguments({QStringLiteral("try"), device});
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const gid_t gid = nobody ? nobody->pw_gid : 65534;
        opener.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(3);
            // The sanitizers' leak check must still be able to inspect the process.
            ::prctl(PR_SET_DUMPABLE, 1);
        });
    }
    opener.start();
    if (!opener.waitForFinished(30000) || opener.exitCode() != 0)
        return QStringLiteral("opener failed: %1").arg(QString::fromUtf8(opener.readAllStandardError()));
    return QString::fromUtf8(opener.readAllStandardOutput());
}

// Another program that opens `device` the way the tool does and keeps it.
std::unique_ptr<QProcess> HoldElsewhere(const QString& device)
{
    auto holder = std::make_unique<QProcess>();
    holder->start(QStringLiteral(PORT_OPENER_PATH), {QStringLiteral("hold"), device});
    while (holder->state() != QProcess::NotRunning && !holder->readAllStandardOutput().startsWith("held"))
        holder->waitForReadyRead(30000);
    return holder;
}

}  // namespace

class OpenFailureTest : public QObject {
    Q_OBJECT

private slots:
    void theMessageNamesTheReasonAndKeepsTheDevice_data()
    {
        QTest::addColumn<int>("situation");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not present") << int(NotPresent) << "设备不存在或已拔出";
        QTest::newRow("without permission")
            << int(WithoutPermission) << "没有打开该设备的权限，请将当前用户加入 dialout 组后重新登录";
        QTest::newRow("held by another program") << int(HeldByAnotherProgram) << "设备已被其他程序占用";
        // No Chinese name for this one: the system's own words stay.
        QTest::newRow("not a serial device") << int(NotASerialDevice) << "Inappropriate ioctl for device";
    }

    void theMessageNamesTheReasonAndKeepsTheDevice()
    {
        QFETCH(int, situation);
        QFETCH(QString, reason);
        Pty line;
        QVERIFY(line.IsValid());
        QString device = line.SlavePath();
        QString text;
        std::unique_ptr<QProcess> holder;
        switch (situation) {
        case NotPresent:
            device = QStringLiteral("/dev/vk35-not-present");
            text = OpenFailureHere(device);
            break;
        case WithoutPermission:
            QCOMPARE(::chmod(device.toLocal8Bit().constData(), 0), 0);
            text = OpenFailureAsOrdinaryUser(device);
            break;
        case HeldByAnotherProgram:
            holder = HoldElsewhere(device);
            QCOMPARE(holder->state(), QProcess::Running);
            text = OpenFailureHere(device);
            break;
        case NotASerialDevice:
            device = QStringLiteral("/dev/null");
            text = OpenFailureHere(device);
            break;
        }
        QCOMPARE(text, device + QStringLiteral("：") + reason);

        if (holder) {
            // Once the other program lets go, the device opens.
            holder->closeWriteChannel();
            QVERIFY(holder->waitForFinished(30000));
            QCOMPARE(OpenFailureHere(device), QString());
        }
    }
};

QTEST_GUILESS_MAIN(OpenFailureTest)
#include "OpenFailureTest.moc"
