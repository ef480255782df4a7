#include "ui/RateRule.h"

#include "protocol/RegisterMap.h"

#include <QComboBox>
#include <QEvent>

RateRule::RateRule(QComboBox* bt) : QObject(bt), m_list(bt)
{
    connect(bt, &QComboBox::currentIndexChanged, this, &RateRule::Apply);
    bt->installEventFilter(this);
}

bool RateRule::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::FocusOut)
        Apply();
    return QObject::eventFilter(watched, event);
}

void RateRule::Apply()
{
    if (m_list->currentIndex() == RegisterMap::UnusableBaudPosition)
        m_list->setCurrentIndex(RegisterMap::FallbackBaudPosition);
}
