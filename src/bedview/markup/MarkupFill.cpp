#include "bedview/markup/MarkupFill.h"

#include <algorithm>

namespace {

// Every '%' of a row template is tried against about twenty placeholders:
// compared here in place, the second character first, since most differ there.
bool StartsWith(QStringView aText, QStringView aPrefix)
{
    const qsizetype n = aPrefix.size();
    if (n == 0 || aText.size() < n || (n > 1 && aText[1] != aPrefix[1]))
        return false;
    return std::equal(aPrefix.begin(), aPrefix.end(), aText.begin());
}

} // namespace

QString FillTemplate(QStringView aTemplate, std::initializer_list<MarkupFillValue> aValues)
{
    // Room for every value once: a long description must not grow the text piece by piece.
    qsizetype room = aTemplate.size();
    for (const MarkupFillValue &v : aValues)
        room += v.value.size();
    QString out;
    out.reserve(room);
    qsizetype done = 0;
    for (qsizetype at = aTemplate.indexOf(u'%'); at >= 0; at = aTemplate.indexOf(u'%', at)) {
        const QStringView rest = aTemplate.mid(at);
        const MarkupFillValue *hit = nullptr;
        for (const MarkupFillValue &v : aValues)
            if (StartsWith(rest, v.placeholder)) {
                hit = &v;
                break;
            }
        if (!hit) {
            ++at;
            continue;
        }
        out += aTemplate.mid(done, at - done);
        out += hit->value;
        at += hit->placeholder.size();
        done = at;
    }
    out += aTemplate.mid(done);
    return out;
}
