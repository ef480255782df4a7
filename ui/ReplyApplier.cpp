#include "ReplyApplier.h"

#include "ui_frmMain.h"

namespace {

QWidget* ControlOf(ReplyDecoders::Control control, Ui::frmMain& form)
{
    using C = ReplyDecoders::Control;
    switch (control) {
    case C::CH1: return form.CH1;
    case C::CH2: return form.CH2;
    case C::CH3: return form.CH3;
    case C::CH4: return form.CH4;
    case C::CH5: return form.CH5;
    case C::CH6: return form.CH6;
    case C::CH7: return form.CH7;
    case C::CH8: return form.CH8;
    case C::NtcTemp: return form.NtcTemp;
    case C::just1: return form.just1;
    case C::Conversion_H: return form.Conversion_H;
    case C::Conversion_L: return form.Conversion_L;
    case C::fhGPRSaddr: return form.fhGPRSaddr;
    case C::random_ID: return form.random_ID;
    case C::CH_data16Bit: return form.CH_data16Bit;
    case C::CH_data16BitX2: return form.CH_data16BitX2;
    case C::CH_data16BitNV: return form.CH_data16BitNV;
    case C::MAV: return form.MAV;
    case C::bt: return form.bt;
    case C::usart_stop: return form.usart_stop;
    case C::usart_PS: return form.usart_PS;
    case C::CV_EN: return form.CV_EN;
    case C::Sensor_EN: return form.Sensor_EN;
    case C::Array_type: return form.Array_type;
    case C::Analog_type1: return form.Analog_type1;
    }
    return nullptr;
}

}  // namespace

void ShowDecoded(const ReplyDecoders::Decoded& decoded, Ui::frmMain& form)
{
    for (const ReplyDecoders::TextShown& shown : decoded.texts) {
        QWidget* control = ControlOf(shown.control, form);
        const QString text = QString::fromStdString(shown.text);
        if (auto* box = qobject_cast<QLineEdit*>(control))
            box->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(text);
    }
    if (decoded.selection) {
        if (auto* list = qobject_cast<QComboBox*>(ControlOf(decoded.selection->list, form)))
            list->setCurrentIndex(decoded.selection->position);
    }
}
