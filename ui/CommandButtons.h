#pragma once

#include "Requests.h"
#include "frmMain.h"

#include <QObject>

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;

// Every read and set button of the window. A click gathers what the window holds, and the
// request table decides which kind is awaited and what is sent or refused; the binding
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
    Requests::Inputs Gather(const Bound& bound) const;

    frmMain& m_window;
    frmMain::MessageBoxFn ShowMessage;
    QLineEdit* m_station;
    QComboBox* m_channel;
    std::vector<Bound> m_bound;
};
