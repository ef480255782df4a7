#pragma once

#include "tests/support/FakePortLibrary.h"
#include "ui/frmMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

// The real window on a scripted serial library, its port COM1 open at 9600, for feeding it
// replies without a line's waits: the poll runs at every turn of the event loop and the
// clock stands still, so the response timer never fires and the test calls HandleResponse.
class FakeLineWindow {
public:
    struct Message {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QString monitorAtTheTime;
    };

    FakeLineWindow()
    {
        window = std::make_unique<frmMain>(
            library,
            [this](const QString& title, const QString& text, QMessageBox::Icon icon) {
                messages.push_back({title, text, icon, Monitor()});
            },
            [] { return std::uint32_t{0}; });
        List("ComboPort")->setCurrentText("COM1");
        List("Combt")->setCurrentText("9600");
        window->findChild<QPushButton*>("cmdOpenPort")->click();
        window->findChild<QTimer*>("timerPCComm")->setInterval(0);
    }

    // The bytes arrive in one read and the window handles them.
    bool Receive(const Module1::Bytes& bytes)
    {
        library.pendingReads.emplace_back(bytes.begin(), bytes.end());
        if (!QTest::qWaitFor([this] { return library.pendingReads.empty(); }, 5000))
            return false;
        window->HandleResponse();
        return true;
    }

    template <typename T>
    T* Find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }

    QComboBox* List(const QString& name) const { return Find<QComboBox>(name); }
    QString Monitor() const { return Find<QPlainTextEdit>("txtMonitor")->toPlainText(); }

    // What a control shows: a box's or label's text, a list's chosen entry.
    QString Shown(const QString& name) const
    {
        if (const auto* box = Find<QLineEdit>(name))
            return box->text();
        if (const auto* label = Find<QLabel>(name))
            return label->text();
        return List(name)->currentText();
    }

    FakePortLibrary library;
    std::vector<Message> messages;
    std::unique_ptr<frmMain> window;
};
