#include "ui/CommandButtons.h"

#include "ui/NamedControl.h"
#include "ui/ShownEntry.h"
#include "ui/WindowBindings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::function<void()> ClearStep(const QWidget& window, const WindowBindings::Clear& clear)
{
    using WindowBindings::ClearAction;
    switch (clear.action) {
    case ClearAction::Blank: {
        auto* box = NamedControl<QLineEdit>(window, clear.control);
        return [box] { box->setText(QStringLiteral(" ")); };
    }
    case ClearAction::Empty: {
        auto* box = NamedControl<QLineEdit>(window, clear.control);
        return [box] { box->clear(); };
    }
    case ClearAction::Selection: {
        auto* list = NamedControl<QComboBox>(window, clear.control);
        return [list] { list->setCurrentIndex(-1); };
    }
    case ClearAction::Dashes: {
        auto* label = NamedControl<QLabel>(window, clear.control);
        return [label] { label->setText(QStringLiteral("---")); };
    }
    }
    return {};
}

std::vector<std::function<void()>> ClearSteps(const QWidget& window, const std::vector<WindowBindings::Clear>& clears)
{
    std::vector<std::function<void()>> steps;
    for (const WindowBindings::Clear& clear : clears)
        steps.push_back(ClearStep(window, clear));
    return steps;
}

}  // namespace

CommandButtons::CommandButtons(frmMain& window, frmMain::MessageBoxFn showMessage)
    : QObject(&window),
      m_window(window),
      ShowMessage(std::move(showMessage)),
      m_station(NamedControl<QLineEdit>(window, WindowBindings::StationBox)),
      m_channel(NamedControl<QComboBox>(window, WindowBindings::ChannelList))
{
    const auto& buttons = WindowBindings::Buttons();
    m_bound.reserve(buttons.size());
    for (const WindowBindings::Button& button : buttons) {
        m_bound.push_back({&Requests::Find(button.request), ClearSteps(window, button.before),
                           ClearSteps(window, button.afterChoices),
                           button.list.empty() ? nullptr : NamedControl<QComboBox>(window, button.list),
                           button.field.empty() ? nullptr : NamedControl<QLineEdit>(window, button.field)});
        const Bound& bound = m_bound.back();
        connect(NamedControl<QPushButton>(window, button.button), &QPushButton::clicked, this,
                [this, &bound] { Click(bound); });
    }
}

Requests::Inputs CommandButtons::Gather(const Bound& bound)
{
    Requests::Inputs inputs;
    inputs.station = m_station->text().toStdString();
    inputs.channel = m_channel->currentIndex();
    if (bound.list)
        inputs.position = TakeShownEntry(*bound.list);
    if (bound.field)
        inputs.valueText = bound.field->text().toStdString();
    return inputs;
}

void CommandButtons::Click(const Bound& bound)
{
    const Requests::Outcome outcome = Requests::Build(*bound.row, Gather(bound));
    for (const auto& clear : bound.before)
        clear();
    if (outcome.choicesMade)
        for (const auto& clear : bound.afterChoices)
            clear();
    if (outcome.Refused()) {
        ShowMessage(frmMain::AppTitle, FromView(outcome.refusal), QMessageBox::NoIcon);
        return;
    }
    // A click that puts nothing on the line must not change how the reply still on its way
    // is read.
    if (m_window.SendCommand(QString::fromStdString(outcome.text)))
        m_window.PendingRequest = outcome.kind;
}
