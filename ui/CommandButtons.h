#pragma once

#include "Requests.h"
#include "frmMain.h"

#include <QObject>

// Every read and set button of the window. A click gathers what the window shows, and the
// request table decides what is cleared, which kind is awaited, and what is sent or refused.
class CommandButtons : public QObject {
public:
    CommandButtons(frmMain& window, frmMain::MessageBoxFn showMessage);

private:
    void Click(const Requests::Row& row);
    Requests::Inputs Gather(const Requests::Row& row);
    void Apply(const Requests::Clear& clear);

    template <typename T>
    T* Control(std::string_view name) const;

    frmMain& m_window;
    frmMain::MessageBoxFn ShowMessage;
};
