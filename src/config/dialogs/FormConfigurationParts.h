/*
 * Page indices and widget factories for the configuration dialog: ReadFileText returns a file's
 * UTF-8 text, or an empty string when the file cannot be opened, and the factories set the object
 * name (and, for NumberField, the range) before returning the widget.
 */
#pragma once
// Small helpers shared by the files of the configuration dialog.
#include <QFile>
#include <QSpinBox>
#include <QString>

namespace form_configuration {

constexpr int MainPage = 0;
constexpr int BedsPage = 1;
constexpr int LayoutPage = 2;
constexpr int AdvancedPage = 3;

inline QString ReadFileText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline QSpinBox *NumberField(const char *name, int minimum, int maximum, QWidget *parent)
{
    auto *field = new QSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setRange(minimum, maximum);
    return field;
}

template <typename W>
W *Named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace form_configuration
