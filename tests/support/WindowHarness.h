#pragma once

#include "serial/AppSettings.h"
#include "serial/PortMap.h"
#include "serial/QtPortLibrary.h"
#include "tests/support/Pty.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// The real window on the real serial layer, with COM numbers mapped to pseudo-terminals
// through the "Ports" settings group only (the machine's own serial ports stay out of the
// tests) and every message box recorded instead of shown; a test that needs a box to stay
// open for a while does that in whileShown. A test of a window that shows its own, real boxes
// has them answered by AnswerBoxes.
class WindowHarness {
public:
    struct Message {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    WindowHarness() : library([](int port) { return PortMap::ConfiguredPorts().value(port); }) {}

    static void ClearSettings()
    {
        AppSettings settings;
        settings.remove(QStringLiteral("Ports"));
        settings.remove(QStringLiteral("Config"));
    }

    // A new pseudo-terminal standing for COMn.
    Pty& MapPort(int port)
    {
        ptys.push_back(std::make_unique<Pty>());
        AppSettings().setValue(QStringLiteral("Ports/COM%1").arg(port), ptys.back()->SlavePath());
        return *ptys.back();
    }

    frmMain& Create()
    {
        window.reset();
        window = std::make_unique<frmMain>(library, [this](const QString& title, const QString& text,
                                                           QMessageBox::Icon icon) {
            messages.push_back({title, text, icon});
            if (whileShown)
                whileShown(Message{title, text, icon});
        });
        return *window;
    }

    template <typename T>
    T* Find(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    QComboBox* List(const char* name) const { return Find<QComboBox>(name); }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
    QString Monitor() const { return Find<QPlainTextEdit>("txtMonitor")->toPlainText(); }

    QStringList Entries(const char* name) const
    {
        QStringList entries;
        for (int i = 0; i < List(name)->count(); ++i)
            entries << List(name)->itemText(i);
        return entries;
    }

    // Chooses a port and a rate in the panel and clicks "打开".
    void Open(const QString& port, const QString& rate)
    {
        List("ComboPort")->setCurrentText(port);
        List("Combt")->setCurrentText(rate);
        Button("cmdOpenPort")->click();
    }

    // Answers every real message box of the program as a user would, with its OK: each is
    // recorded in messages and handed to whileShown when it first shows, and answered as soon
    // as answerNow() holds (at the next look, every 10 ms, when it is not given).
    void AnswerBoxes(std::function<bool()> answerNow = {})
    {
        boxWatch = std::make_unique<QTimer>();
        QObject::connect(boxWatch.get(), &QTimer::timeout, [this, answerNow = std::move(answerNow)] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box || !box->isVisible())
                    continue;
                if (!box->property(SeenMark).toBool()) {
                    box->setProperty(SeenMark, true);
                    messages.push_back({box->windowTitle(), box->text(), box->icon()});
                    if (whileShown)
                        whileShown(messages.back());
                }
                if (!answerNow || answerNow())
                    box->done(QMessageBox::Ok);
            }
        });
        boxWatch->start(10);
    }

    QtPortLibrary library;
    std::vector<std::unique_ptr<Pty>> ptys;
    std::unique_ptr<frmMain> window;
    std::vector<Message> messages;
    std::function<void(const Message&)> whileShown;

private:
    static constexpr const char* SeenMark = "recordedByTheHarness";
    std::unique_ptr<QTimer> boxWatch;
};
