#pragma once

#include <QApplication>
#include <QPoint>
#include <QWidget>

// A point on the splash's product picture, where a click ends the program.
inline const QPoint OnThePicture(400, 300);

// The program's top-level windows that are on screen now.
inline QWidgetList VisibleWindows()
{
    QWidgetList visible;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            visible << window;
    return visible;
}
