#pragma once

#include "protocol/Requests.h"
#include "ui/frmMain.h"

#include <QObject>

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;

// Every read and set button of the window. A click gathers what the window shows, and the
// request table decides what is sent or refused and which kind is then awaited; the binding
// table says which controls are emptied first.
class CommandButtons : public QObject {
public:
    // Binds every button of the binding table; a control it names that the window lacks ends
    // the program here.
    CommandButtons(frmMain& window, frmMain::MessageBoxFn showMessage);

private:
    struct Bound {
        const Requests::Row* row;
        std::vector<std::function<void()>> before;
        std::vector<std::function<void()>> afterChoices;
        QComboBox* list;
        QLineEdit* field;
    };

    void Click(const Bound& bound);
    // Takes the entry each list shows as its choice (see TakeShownEntry).
    Requests::Inputs Gather(const Bound& bound);

    frmMain& m_window;
    frmMain::MessageBoxFn ShowMessage;
    QLineEdit* m_station;
    QComboBox* m_channel;
    std::vector<Bound> m_bound;
};
