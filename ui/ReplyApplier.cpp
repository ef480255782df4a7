#include "ui/ReplyApplier.h"

#include "ui/NamedControl.h"
#include "ui/WindowBindings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

ReplyApplier::ReplyApplier(const QWidget& window)
    : m_signal(NamedControl<QLabel>(window, WindowBindings::SignalLabel))
{
    for (const WindowBindings::ReplyTarget& target : WindowBindings::ReplyTargets()) {
        Target& resolved = m_targets[target.kind];
        for (const std::string_view box : target.boxes)
            resolved.boxes.push_back(NamedControl<QLineEdit>(window, box));
        if (!target.list.empty())
            resolved.list = NamedControl<QComboBox>(window, target.list);
    }
}

void ReplyApplier::Show(int kind, const ReplyDecoders::Decoded& decoded) const
{
    const auto target = m_targets.find(kind);
    if (target == m_targets.end())
        return;
    const auto& boxes = target->second.boxes;
    for (std::size_t i = 0; i < decoded.values.size() && i < boxes.size(); ++i)
        boxes[i]->setText(QString::fromStdString(decoded.values[i]));
    if (decoded.signal)
        m_signal->setText(QString::fromStdString(*decoded.signal));
    if (decoded.entry && target->second.list)
        target->second.list->setCurrentIndex(*decoded.entry);
}
