#include "CommandButtons.h"

#include "ShownEntry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CommandButtons::CommandButtons(frmMain& window, frmMain::MessageBoxFn showMessage)
    : QObject(&window), m_window(window), ShowMessage(std::move(showMessage))
{
    for (const Requests::Row& row : Requests::Table())
        connect(Control<QPushButton>(row.button), &QPushButton::clicked, this, [this, &row] { Click(row); });
}

template <typename T>
T* CommandButtons::Control(std::string_view name) const
{
    return m_window.findChild<T*>(FromView(name));
}

Requests::Inputs CommandButtons::Gather(const Requests::Row& row)
{
    Requests::Inputs inputs;
    inputs.station = Control<QLineEdit>("Slaveaddr")->text().toStdString();
    inputs.channel = Control<QComboBox>("CHx")->currentIndex();
    if (!row.list.empty())
        inputs.position = TakeShownEntry(*Control<QComboBox>(row.list));
    if (!row.field.empty())
        inputs.fieldText = Control<QLineEdit>(row.field)->text().toStdString();
    return inputs;
}

void CommandButtons::Apply(const Requests::Clear& clear)
{
    switch (clear.action) {
    case Requests::ClearAction::Blank:
        Control<QLineEdit>(clear.control)->setText(QStringLiteral(" "));
        break;
    case Requests::ClearAction::Empty:
        Control<QLineEdit>(clear.control)->clear();
        break;
    case Requests::ClearAction::Selection:
        Control<QComboBox>(clear.control)->setCurrentIndex(-1);
        break;
    case Requests::ClearAction::Dashes:
        Control<QLabel>(clear.control)->setText(QStringLiteral("---"));
        break;
    }
}

void CommandButtons::Click(const Requests::Row& row)
{
    const Requests::Outcome outcome = Requests::Build(row, Gather(row));
    for (const Requests::Clear& clear : outcome.clears)
        Apply(clear);
    if (outcome.Refused()) {
        ShowMessage(frmMain::AppTitle, FromView(outcome.refusal), QMessageBox::NoIcon);
        return;
    }
    // A click that puts nothing on the line must not change how the reply still on its way
    // is read.
    if (m_window.SendCommand(QString::fromStdString(outcome.text)) && outcome.kind)
        m_window.PendingRequest = *outcome.kind;
}
