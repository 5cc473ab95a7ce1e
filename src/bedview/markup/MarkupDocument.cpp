#include "bedview/markup/MarkupDocument.h"

#include "bedview/markup/MarkupColor.h"
#include "bedview/markup/MarkupMeasures.h"

#include <QVarLengthArray>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr int kMaxStyles = 256;    // a style index must fit the token field
constexpr int kMaxStyleDepth = 64; // FONT nesting kept; deeper opens reuse the top
constexpr int kMaxColumn = 10000;
constexpr int kMaxPictureSide = 2000;

// Names are compared in any letter case without copying them: a row holds
// a few dozen tags and attributes and is parsed for every new alarm.
bool isName(QStringView name, QLatin1String lowerKey)
{
    if (name.size() != lowerKey.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
        if (lower != char16_t(lowerKey[i].unicode()))
            return false;
    }
    return true;
}

struct Attribute {
    QStringView name;
    QStringView value;
};

using Attributes = QVarLengthArray<Attribute, 8>;

struct Tag {
    QStringView name;
    bool closing = false;
    Attributes attributes;

    QStringView attribute(QLatin1String key) const
    {
        for (const Attribute &a : attributes)
            if (isName(a.name, key))
                return a.value;
        return {};
    }
    bool has(QLatin1String key) const
    {
        return std::any_of(
            attributes.begin(), attributes.end(), [&](const Attribute &a) { return isName(a.name, key); });
    }
};

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u':';
}

// Attributes as name="value", name='value' or name=value; anything between
// them (such as the brackets of "[width="30"]") is skipped.
Attributes parseAttributes(QStringView body)
{
    Attributes out;
    qsizetype i = 0;
    const qsizetype n = body.size();
    while (i < n) {
        if (!body[i].isLetter()) {
            if (body[i] == u'"' || body[i] == u'\'') { // stray quoted text: skip it whole
                const QChar quote = body[i];
                ++i;
                while (i < n && body[i] != quote)
                    ++i;
            }
            ++i;
            continue;
        }
        const qsizetype nameStart = i;
        while (i < n && isNameChar(body[i]))
            ++i;
        Attribute attribute{body.mid(nameStart, i - nameStart), {}};
        qsizetype j = i;
        while (j < n && body[j].isSpace())
            ++j;
        if (j < n && body[j] == u'=') {
            ++j;
            while (j < n && body[j].isSpace())
                ++j;
            if (j < n && (body[j] == u'"' || body[j] == u'\'')) {
                const QChar quote = body[j];
                const qsizetype valueStart = ++j;
                while (j < n && body[j] != quote)
                    ++j;
                attribute.value = body.mid(valueStart, j - valueStart);
                if (j < n)
                    ++j;
            } else {
                const qsizetype valueStart = j;
                while (j < n && !body[j].isSpace() && body[j] != u'[' && body[j] != u']')
                    ++j;
                attribute.value = body.mid(valueStart, j - valueStart);
            }
            i = j;
        }
        out.push_back(std::move(attribute));
    }
    return out;
}

constexpr qsizetype kMaxQuotedTag = 2048;

// The first '>' outside quotes after `open`, within the bound of a quoted
// tag; -1 when there is none.
qsizetype quotedTagEnd(QStringView text, qsizetype open)
{
    QChar quote;
    const qsizetype limit = std::min(text.size(), open + kMaxQuotedTag);
    for (qsizetype i = open + 1; i < limit; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i;
        }
    }
    return -1;
}

// The end of a tag that starts at `open` ('<'): the first '>' outside quotes,
// or, when quotes are unbalanced, the first '>' at all; -1 when there is none.
qsizetype tagEnd(QStringView text, qsizetype open)
{
    const qsizetype quoted = quotedTagEnd(text, open);
    return quoted >= 0 ? quoted : text.indexOf(u'>', open + 1);
}

// Whether the '<' at `i` opens a tag: a letter follows, after a '/' or '!'.
bool startsTag(QStringView text, qsizetype i)
{
    qsizetype j = i + 1;
    if (j < text.size() && (text[j] == u'/' || text[j] == u'!'))
        ++j;
    return j < text.size() && text[j].isLetter();
}

// Just past the "-->" that closes the comment opened at `open`; an
// unterminated comment hides the rest of the text, as a browser does.
qsizetype commentEnd(QStringView text, qsizetype open)
{
    const qsizetype close = text.indexOf(u"-->", open + 4);
    return close < 0 ? text.size() : close + 3;
}

std::optional<int> toInt(QStringView value, int low, int high)
{
    value = value.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // Columns and sizes are a few plain digits, read here without Qt's
    // locale-aware conversion; anything else goes through it.
    if (value.size() <= 9 && std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        int number = 0;
        for (QChar c : value)
            number = number * 10 + (c.unicode() - u'0');
        return std::clamp(number, low, high);
    }
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return std::clamp(number, low, high);
}

} // namespace

std::optional<QChar> decodeMarkupEntity(QStringView name)
{
    if (name.isEmpty())
        return std::nullopt;
    if (name.front() == u'#') {
        bool ok = false;
        const uint code = (name.size() > 1 && (name[1] == u'x' || name[1] == u'X')) ? name.mid(2).toUInt(&ok, 16)
                                                                                    : name.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        return QChar(char16_t(code));
    }
    static const std::pair<const char *, char16_t> kEntities[] = {
        {"amp", u'&'},
        {"lt", u'<'},
        {"gt", u'>'},
        {"quot", u'"'},
        {"apos", u'\''},
        {"nbsp", u'\u00A0'},
        {"deg", u'\u00B0'},
        {"micro", u'\u00B5'},
    };
    for (const auto &[entity, ch] : kEntities)
        if (name.compare(QLatin1String(entity), Qt::CaseInsensitive) == 0)
            return QChar(ch);
    return std::nullopt;
}

bool isMarkupBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Runs of blanks are kept as one token, since templates use them for spacing.
void appendMarkupWords(std::vector<MarkupToken> &tokens, QStringView text, std::int16_t style, std::int16_t anchor,
                       qreal spaceWidth, MarkupFontMeasures &words)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype start = i;
        MarkupToken token;
        token.style = style;
        token.anchor = anchor;
        if (isMarkupBlank(text[i])) {
            while (i < n && isMarkupBlank(text[i]))
                ++i;
            token.kind = MarkupTokenKind::Space;
            token.width = spaceWidth * qreal(i - start);
        } else {
            while (i < n && !isMarkupBlank(text[i]))
                ++i;
            token.kind = MarkupTokenKind::Word;
            token.text = text.mid(start, i - start).toString();
            token.width = words.wordWidth(token.text);
        }
        tokens.push_back(std::move(token));
    }
}

bool markupTagsCloseCleanly(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'<' && text.mid(i).startsWith(u"<!--")) {
            i = commentEnd(text, i);
        } else if (text[i] == u'<' && startsTag(text, i)) {
            const qsizetype end = quotedTagEnd(text, i);
            if (end < 0)
                return false;
            i = end + 1;
        } else {
            ++i;
        }
    }
    return true;
}

namespace {

struct StyleState {
    QString family;
    int pixelSize = 13;
    QColor color;
    int bold = 0;
    int italic = 0;
    int underline = 0;
    int strike = 0;
};

class Parser {
public:
    Parser(QStringView text, const QFont &baseFont) : fText(text), fBaseFont(baseFont)
    {
        StyleState base;
        base.family = baseFont.family();
        base.pixelSize = baseFont.pixelSize() > 0 ? baseFont.pixelSize() : markupPixelSize(baseFont.pointSizeF());
        base.bold = baseFont.bold() ? 1 : 0;
        base.italic = baseFont.italic() ? 1 : 0;
        fStack.push_back(base);
    }

    MarkupDocument run()
    {
        qsizetype i = 0;
        const qsizetype n = fText.size();
        // A row of a few hundred characters makes a few dozen tokens: room
        // for them at once instead of growing the list token by token.
        fDoc.tokens.reserve(std::size_t(std::min<qsizetype>(n / 8 + 4, 256)));
        while (i < n) {
            const QChar c = fText[i];
            if (c == u'<' && fText.mid(i).startsWith(u"<!--")) {
                i = commentEnd(fText, i);
                continue;
            }
            if (c == u'<' && !fNoTagEnd && startsTag(fText, i)) {
                const qsizetype end = tagEnd(fText, i);
                fNoTagEnd = end < 0; // no '>' anywhere after: the rest is text
                if (end >= 0) {
                    flushText();
                    handleTag(fText.mid(i + 1, end - i - 1));
                    i = end + 1;
                    continue;
                }
            }
            if (c == u'&') {
                const qsizetype found = fText.mid(i + 1, 10).indexOf(u';');
                if (found >= 0) {
                    const qsizetype semi = i + 1 + found;
                    if (auto decoded = decodeMarkupEntity(fText.mid(i + 1, semi - i - 1))) {
                        fPending.append(*decoded);
                        i = semi + 1;
                        continue;
                    }
                }
            }
            // Plain text up to the next tag or entity goes in at once.
            qsizetype plain = i + 1;
            while (plain < n && fText[plain] != u'<' && fText[plain] != u'&')
                ++plain;
            fPending.append(fText.mid(i, plain - i));
            i = plain;
        }
        flushText();
        return std::move(fDoc);
    }

private:
    void handleTag(QStringView body)
    {
        Tag tag;
        qsizetype i = 0;
        if (i < body.size() && body[i] == u'/') {
            tag.closing = true;
            ++i;
        }
        const qsizetype nameStart = i;
        while (i < body.size() && body[i].isLetterOrNumber())
            ++i;
        tag.name = body.mid(nameStart, i - nameStart);
        if (!tag.closing)
            tag.attributes = parseAttributes(body.mid(i));
        apply(tag);
    }

    void apply(const Tag &tag)
    {
        const auto is = [&tag](const char *lowerName) { return isName(tag.name, QLatin1String(lowerName)); };
        const std::int16_t anchorBefore = fAnchor;
        if (is("body")) {
            if (!tag.closing)
                if (auto color = parseMarkupColor(tag.attribute(QLatin1String("bgcolor"))))
                    fDoc.background = *color;
        } else if (is("font")) {
            tag.closing ? popStyle() : pushFont(tag);
            fStyle = -1;
        } else if (is("b") || is("strong")) {
            toggle(fStack.back().bold, tag.closing);
        } else if (is("i") || is("em")) {
            toggle(fStack.back().italic, tag.closing);
        } else if (is("u")) {
            toggle(fStack.back().underline, tag.closing);
        } else if (is("s") || is("strike")) {
            toggle(fStack.back().strike, tag.closing);
        } else if (is("br")) {
            addToken(MarkupTokenKind::LineBreak);
        } else if (is("p")) {
            if (tag.closing) {
                addToken(MarkupTokenKind::ParagraphEnd);
            } else {
                MarkupToken &token = addToken(MarkupTokenKind::ParagraphStart);
                token.align = std::uint8_t(paragraphAlign(tag.attribute(QLatin1String("align"))));
            }
        } else if (is("hr") && !tag.closing) {
            MarkupToken &token = addToken(MarkupTokenKind::Rule);
            token.color = parseMarkupColor(tag.attribute(QLatin1String("color"))).value_or(QColor(0x80, 0x80, 0x80));
        } else if (is("ind") && !tag.closing) {
            if (auto x = toInt(tag.attribute(QLatin1String("x")), 0, kMaxColumn))
                addToken(MarkupTokenKind::Indent).width = *x;
        } else if (is("img") && !tag.closing) {
            image(tag);
        } else if (is("a")) {
            if (tag.closing) {
                fAnchor = -1;
            } else if (tag.has(QLatin1String("href")) && fDoc.anchors.size() < 0x7FFF) {
                fDoc.anchors.append(tag.attribute(QLatin1String("href")).toString());
                fAnchor = std::int16_t(fDoc.anchors.size() - 1);
            }
        }
        // Anything else (unknown tags, comments, SHAD, SUB...) is ignored.
        if (fAnchor != anchorBefore)
            fStyle = -1;
    }

    static MarkupAlign paragraphAlign(QStringView value)
    {
        if (value.compare(u"center", Qt::CaseInsensitive) == 0)
            return MarkupAlign::Center;
        if (value.compare(u"right", Qt::CaseInsensitive) == 0)
            return MarkupAlign::Right;
        return MarkupAlign::Left;
    }

    static MarkupImageAlign imageAlign(QStringView value)
    {
        if (value.compare(u"middle", Qt::CaseInsensitive) == 0 || value.compare(u"center", Qt::CaseInsensitive) == 0)
            return MarkupImageAlign::Middle;
        if (value.compare(u"top", Qt::CaseInsensitive) == 0)
            return MarkupImageAlign::Top;
        return MarkupImageAlign::Baseline;
    }

    void image(const Tag &tag)
    {
        MarkupToken &token = addToken(MarkupTokenKind::Image);
        token.text = tag.attribute(QLatin1String("src")).trimmed().toString();
        token.align = std::uint8_t(imageAlign(tag.attribute(QLatin1String("align"))));
        token.width = toInt(tag.attribute(QLatin1String("width")), 0, kMaxPictureSide).value_or(0);
        token.height = toInt(tag.attribute(QLatin1String("height")), 0, kMaxPictureSide).value_or(0);
    }

    void toggle(int &counter, bool closing)
    {
        counter = closing ? std::max(0, counter - 1) : counter + 1;
        fStyle = -1;
    }

    void pushFont(const Tag &tag)
    {
        StyleState next = fStack.back();
        if (auto color = parseMarkupColor(tag.attribute(QLatin1String("color"))))
            next.color = *color;
        const QStringView face = tag.attribute(QLatin1String("face")).trimmed();
        if (!face.isEmpty())
            next.family = face.left(64).toString();
        const QStringView size = tag.attribute(QLatin1String("size")).trimmed();
        if (!size.isEmpty()) {
            const bool relative = size.front() == u'+' || size.front() == u'-';
            if (auto points = toInt(size, -200, 200)) {
                const int pixels = relative ? next.pixelSize + markupPixelSize(*points) : markupPixelSize(*points);
                next.pixelSize = std::clamp(pixels, 1, 300);
            }
        }
        if (fStack.size() < kMaxStyleDepth)
            fStack.push_back(next);
        else
            fStack.back() = next;
    }

    void popStyle()
    {
        if (fStack.size() > 1) {
            // Bold, italic and underline counters belong to the text, not to FONT.
            StyleState inner = fStack.back();
            fStack.pop_back();
            fStack.back().bold = inner.bold;
            fStack.back().italic = inner.italic;
            fStack.back().underline = inner.underline;
            fStack.back().strike = inner.strike;
        }
    }

    MarkupToken &addToken(MarkupTokenKind kind)
    {
        MarkupToken token;
        token.kind = kind;
        token.style = currentStyle();
        token.anchor = fAnchor;
        fDoc.tokens.push_back(std::move(token));
        return fDoc.tokens.back();
    }

    // Most tags change no style: the one found stays until one does.
    std::int16_t currentStyle()
    {
        if (fStyle < 0)
            fStyle = findStyle();
        return fStyle;
    }

    std::int16_t findStyle()
    {
        const StyleState &s = fStack.back();
        const bool underline = s.underline > 0 || fAnchor >= 0;
        for (std::size_t i = 0; i < fDoc.styles.size(); ++i) {
            const MarkupStyle &known = fDoc.styles[i];
            const QFont &f = known.font;
            if (f.pixelSize() == s.pixelSize && f.bold() == (s.bold > 0) && f.italic() == (s.italic > 0) &&
                f.underline() == underline && f.strikeOut() == (s.strike > 0) && known.color == s.color &&
                f.family() == s.family)
                return std::int16_t(i);
        }
        if (fDoc.styles.size() >= kMaxStyles)
            return std::int16_t(fDoc.styles.size() - 1);
        MarkupStyledFont styled =
            markupStyledFont(fBaseFont, {s.family, s.pixelSize, s.bold > 0, s.italic > 0, underline, s.strike > 0});
        const MarkupFontMeasures &measures = *styled.measures;
        fDoc.styles.push_back(MarkupStyle{std::move(styled.font),
                                          measures.metrics(),
                                          s.color,
                                          measures.ascent(),
                                          measures.descent(),
                                          measures.spaceWidth()});
        fMeasures.push_back(std::move(styled.measures));
        return std::int16_t(fDoc.styles.size() - 1);
    }

    // Pending text becomes words and blanks. Tabs and line ends count as blanks.
    void flushText()
    {
        if (fPending.isEmpty())
            return;
        const std::int16_t style = currentStyle();
        appendMarkupWords(fDoc.tokens,
                          fPending,
                          style,
                          fAnchor,
                          fDoc.styles[std::size_t(style)].spaceWidth,
                          *fMeasures[std::size_t(style)]);
        fPending.clear();
    }

    QStringView fText;
    QFont fBaseFont;
    MarkupDocument fDoc;
    std::vector<std::shared_ptr<MarkupFontMeasures>> fMeasures; // by style, as fDoc.styles
    std::vector<StyleState> fStack;
    QString fPending;
    std::int16_t fAnchor = -1;
    std::int16_t fStyle = -1; // currentStyle's answer until the style changes
    bool fNoTagEnd = false;
};

} // namespace

int markupPixelSize(qreal points)
{
    return int(std::lround(points * 96.0 / 72.0));
}

MarkupDocument parseMarkup(QStringView text, const QFont &baseFont)
{
    return Parser(text, baseFont).run();
}

namespace {

// End of the BODY tag a text opens with; -1 when it opens with none.
qsizetype leadingBodyEnd(QStringView text)
{
    constexpr QStringView kBody = u"<body";
    if (!text.startsWith(kBody, Qt::CaseInsensitive) || text.size() <= kBody.size())
        return -1;
    const QChar next = text[kBody.size()];
    if (!next.isSpace() && next != u'>' && next != u'/')
        return -1;
    return tagEnd(text, 0);
}

// Whether "<body" appears anywhere, in any case: found from each '<', which
// is quick to look for, rather than by folding the case of every character.
// An ASCII letter after it other than b or B starts no BODY tag: most tags
// of a row are passed at that.
bool containsBodyTag(QStringView text)
{
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const char16_t first = at + 1 < text.size() ? text[at + 1].unicode() : u'\0';
        if (first < 0x80 && (first | 0x20) != u'b')
            continue;
        if (text.mid(at + 1, 4).compare(u"body", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The background an opening BODY tag gives. Striped rows swap between two
// tags again and again: the last few are kept, per thread.
std::optional<QColor> bodyBackground(QStringView tag, const QFont &baseFont)
{
    struct Known {
        QString tag;
        std::optional<QColor> background;
    };
    thread_local std::array<Known, 4> known;
    thread_local std::size_t next = 0;
    for (const Known &k : known)
        if (!k.tag.isNull() && QStringView(k.tag) == tag)
            return k.background;
    const std::optional<QColor> background = parseMarkup(tag, baseFont).background;
    known[next++ % known.size()] = {tag.toString(), background};
    return background;
}

} // namespace

// Striped rows swap only their background when one comes in above: the
// rest is compared instead of parsed and measured again.
std::optional<std::optional<QColor>> bodyOnlyChange(QStringView before, QStringView after, const QFont &baseFont)
{
    const qsizetype endBefore = leadingBodyEnd(before);
    const qsizetype endAfter = leadingBodyEnd(after);
    if (endBefore < 0 || endAfter < 0)
        return std::nullopt;
    const QStringView rest = after.mid(endAfter + 1);
    // A later BODY would give the background instead.
    if (rest != before.mid(endBefore + 1) || containsBodyTag(rest))
        return std::nullopt;
    return bodyBackground(after.left(endAfter + 1), baseFont);
}
