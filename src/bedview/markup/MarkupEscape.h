#pragma once

#include <QString>

// Templates are markup, values are text. Every value that comes from the
// server or a nurse (names, descriptions, parameters, bed names) goes
// through this before it is put into a template, so a "<" in a patient name
// cannot open a tag, hide the rest of a row or plant an anchor. The markup
// engine decodes the three entities back when it draws.
QString MarkupEscape(const QString &aValue);
