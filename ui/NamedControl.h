#pragma once

#include <QWidget>

#include <string_view>

// The control of this type and name on the window. The binding tables name controls as the
// form does; a name the form lacks is a fault of the program, so it stops the program when the
// window is built rather than at the first click that needs it.
template <typename T>
T* NamedControl(const QWidget& window, std::string_view name)
{
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    T* control = window.findChild<T*>(text);
    if (!control)
        qFatal("the window has no %s named %s", T::staticMetaObject.className(), qPrintable(text));
    return control;
}
