#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

// One placeholder of a template ("%ALARMDESC%") and the text put in its place.
struct MarkupFillValue {
    QStringView placeholder;
    QStringView value;
};

// Fills a template in one pass over the template alone: a value is copied as
// it is and never searched for placeholders, so a description that holds
// "%BUTTON_TIC%" shows those characters instead of growing buttons. Where
// several placeholders start at the same place, the first listed wins;
// placeholders not listed stay as written.
QString FillTemplate(QStringView aTemplate, std::initializer_list<MarkupFillValue> aValues);
