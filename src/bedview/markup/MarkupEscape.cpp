/*
 * Turns '<', '>' and '&' in a value into &lt;, &gt; and &amp;; a value holding none of them is
 * returned unchanged.
 */
#include "bedview/markup/MarkupEscape.h"

QString MarkupEscape(const QString &aValue)
{
    if (!aValue.contains(QLatin1Char('<')) && !aValue.contains(QLatin1Char('>')) && !aValue.contains(QLatin1Char('&')))
        return aValue;
    QString escaped;
    // Each entity adds three or four characters, so the extra 16 holds four "&amp;" before the
    // string must grow.
    escaped.reserve(aValue.size() + 16);
    for (QChar ch : aValue) {
        switch (ch.unicode()) {
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}
