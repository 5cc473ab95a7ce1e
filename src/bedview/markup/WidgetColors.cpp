/*
 * Gives a widget its own colours by copying its palette, changing only the named roles and setting
 * the copy back, so roles not named keep what the widget had. SetColors, SetBackground and
 * SetPanelColors also turn on background filling, without which a plain widget leaves its Window
 * colour unpainted. SetTextColor changes the window text colour only and leaves filling as it was.
 */
#include "WidgetColors.h"

#include <QWidget>

void SetColors(QWidget &aWidget, QPalette::ColorRole aBackgroundRole, const QColor &aBackground,
               QPalette::ColorRole aTextRole, const QColor &aText)
{
    QPalette palette = aWidget.palette();
    palette.setColor(aBackgroundRole, aBackground);
    palette.setColor(aTextRole, aText);
    aWidget.setPalette(palette);
    aWidget.setAutoFillBackground(true);
}

void SetBackground(QWidget &aWidget, const QColor &aBackground)
{
    QPalette palette = aWidget.palette();
    palette.setColor(QPalette::Window, aBackground);
    aWidget.setPalette(palette);
    aWidget.setAutoFillBackground(true);
}

void SetPanelColors(QWidget &aWidget, const QColor &aBackground, const QColor &aText)
{
    QPalette palette = aWidget.palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button})
        palette.setColor(role, aBackground);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, aText);
    aWidget.setPalette(palette);
    aWidget.setAutoFillBackground(true);
}

void SetTextColor(QWidget &aWidget, const QColor &aText)
{
    QPalette palette = aWidget.palette();
    palette.setColor(QPalette::WindowText, aText);
    aWidget.setPalette(palette);
}
