#pragma once
// An independent reading of the server's field lists, written from the rules
// the station applies, so the builders are checked against those rules and
// not against themselves.
#include <QString>
#include <QStringList>

namespace wardtest {

// Next field with separator c: text before the first c, consumed with it;
// empty (and nothing consumed) when the text holds no c.
inline QString nextField(QString &text, QChar c)
{
    const qsizetype at = text.indexOf(c);
    if (at < 0)
        return {};
    const QString field = text.left(at);
    text.remove(0, at + 1);
    return field;
}

// Fields 0..n of a "|"-list read with nextField; field 0 is the type.
inline QStringList readFields(QString text, int count, QChar c = QLatin1Char('|'))
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << nextField(text, c);
    return out;
}

} // namespace wardtest
