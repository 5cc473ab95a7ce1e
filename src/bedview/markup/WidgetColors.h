#pragma once
// Own colours for widgets whatever style the application uses, always by
// palette: a style sheet keeps style rules for every widget below it, which
// over a ward of 101 tiles is a large share of the station's memory.
#include <QColor>
#include <QPalette>

class QWidget;

// One background role and one text role; the widget fills its background.
void SetColors(QWidget &aWidget, QPalette::ColorRole aBackgroundRole, const QColor &aBackground,
               QPalette::ColorRole aTextRole, const QColor &aText);
// The window background alone; texts keep what they inherit.
void SetBackground(QWidget &aWidget, const QColor &aBackground);
// Every surface (window, base, buttons) and every text role: lists, trees and
// panels of controls that must look alike.
void SetPanelColors(QWidget &aWidget, const QColor &aBackground, const QColor &aText);
void SetTextColor(QWidget &aWidget, const QColor &aText);
