#pragma once

#include <QCoreApplication>
#include <QSettings>

// The per-user settings store of this program, named after its executable.
class AppSettings : public QSettings {
public:
    AppSettings() : QSettings(QCoreApplication::applicationName(), QCoreApplication::applicationName()) {}
};
