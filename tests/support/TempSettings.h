#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

// Points the per-user settings store at a fresh folder for the life of a test program.
// Must be made before the first use of QSettings, which remembers the folder.
class TempSettings {
public:
    TempSettings() { qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit()); }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
