#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

// The per-user settings store of this program, named after its executable. A settings file
// that cannot be used (not a regular file, unreadable, or far larger than settings ever are)
// is never opened, since a FIFO would block the program and a huge value eat its memory: the
// store is then empty and keeps nothing, and Problem() says why, for the program to tell.
class AppSettings : public QSettings {
public:
    AppSettings() : AppSettings(Problem()) {}

    // For a caller that has just asked Problem(): the file is looked at once, not twice.
    explicit AppSettings(const QString& problem)
        : QSettings(Guarded(QCoreApplication::applicationName(), problem), QCoreApplication::applicationName())
    {
    }

    static QString FilePath()
    {
        const QString name = QCoreApplication::applicationName();
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + name
               + QLatin1Char('/') + name + QStringLiteral(".conf");
    }

    // Why the settings file cannot be used; empty when it can, or does not exist yet.
    static QString Problem()
    {
        constexpr qint64 LargestFile = 1024 * 1024;
        const QFileInfo file(FilePath());
        // exists() follows a link: a link to nothing would pass for "no settings yet", and every
        // COM number would go to the system's ports.
        if (!file.exists())
            return file.isSymLink() ? QStringLiteral("it is a symbolic link to %1, which leads to no file")
                                          .arg(file.symLinkTarget())
                                    : QString();
        if (!file.isFile())
            return QStringLiteral("it is not a regular file");
        if (!file.isReadable())
            return QStringLiteral("it cannot be read");
        if (file.size() > LargestFile)
            return QStringLiteral("it is larger than %1 bytes").arg(LargestFile);
        return {};
    }

private:
    // Points this program's user settings at the file, or at a folder that cannot exist
    // (below a device) when the file cannot be used; gives `name` back for the constructor.
    static QString Guarded(const QString& name, const QString& problem)
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           problem.isEmpty() ? folder : QStringLiteral("/dev/null"));
        return name;
    }
};
