#include "bedview/markup/MarkupShapes.h"

#include "bedview/markup/MarkupMeasures.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr qsizetype kMaxShapes = 128;
// A shape and the ids in its hrefs stay well inside the parser's bound for
// one tag, so no value moves where a tag ends.
constexpr qsizetype kMaxShapeChars = 1400;
constexpr qsizetype kMaxHrefValueChars = 64;
// How far the parser looks past a '&' for the ';' of an entity.
constexpr qsizetype kEntityWindow = 10;

int gapIndex(QChar c)
{
    const int index = int(c.unicode()) - int(markupGap(0).unicode());
    return index >= 0 && index < kMarkupGaps ? index : -1;
}

int countGaps(QStringView text)
{
    return int(std::count_if(text.begin(), text.end(), [](QChar c) { return gapIndex(c) >= 0; }));
}

// A text value as the parser reads it: its entities decoded. None when the
// parser would read it otherwise within a row: markup ('<', '>'), or an
// entity whose ';' could lie past the value.
std::optional<QString> readTextValue(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size();) {
        const QChar c = value[i];
        if (c == u'<' || c == u'>')
            return std::nullopt;
        if (c == u'&') {
            const QStringView window = value.mid(i + 1, kEntityWindow);
            const qsizetype semi = window.indexOf(u';');
            if (semi < 0 && window.size() < kEntityWindow)
                return std::nullopt;
            if (semi >= 0)
                if (const std::optional<QChar> decoded = decodeMarkupEntity(window.left(semi))) {
                    out.append(*decoded);
                    i += semi + 2;
                    continue;
                }
        }
        out.append(c);
        ++i;
    }
    return out;
}

// An href value that ends no attribute and no tag, quoted or not.
bool isPlainHrefValue(QStringView value)
{
    return !value.isEmpty() && value.size() <= kMaxHrefValueChars &&
           std::none_of(value.begin(), value.end(), [](QChar c) {
               return c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'[' || c == u']' || c.isSpace();
           });
}

// Whether the parser reads the text before each gap the same whatever the
// value: no '&' whose entity's ';' it would look for in the value, no '<'
// whose tag or comment it would tell by the value's first characters.
bool gapsStandApart(QStringView shape)
{
    for (qsizetype i = 0; i < shape.size(); ++i) {
        if (gapIndex(shape[i]) < 0)
            continue;
        for (qsizetype p = std::max<qsizetype>(0, i - kEntityWindow); p < i; ++p) {
            const QStringView between = shape.mid(p + 1, i - p - 1);
            if (shape[p] == u'&' && !between.contains(u';'))
                return false;
            if (shape[p] == u'<' && (QStringView(u"!--").startsWith(between) || between == u"/"))
                return false;
        }
    }
    return true;
}

} // namespace

bool containsMarkupGap(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return gapIndex(c) >= 0; });
}

QString fillMarkupGaps(QStringView shape, std::span<const QString> values)
{
    QString out;
    out.reserve(shape.size() + 64);
    qsizetype done = 0;
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const int index = gapIndex(shape[i]);
        if (index < 0 || std::size_t(index) >= values.size())
            continue;
        out.append(shape.mid(done, i - done));
        out.append(values[std::size_t(index)]);
        done = i + 1;
    }
    out.append(shape.mid(done));
    return out;
}

struct MarkupShapes::Shape {
    bool usable = false;
    MarkupDocument doc;
    std::vector<std::shared_ptr<MarkupFontMeasures>> measures; // by style
    // Tokens that hold a gap, and whether blanks stand before and after them.
    // A word left empty must not be the first of its style: styles are made
    // as the parser first needs them, and the document's list would change.
    struct Word {
        std::size_t token;
        bool spaceBefore, spaceAfter, firstOfStyle;
    };
    std::vector<Word> words;
    std::vector<qsizetype> anchors; // anchors that hold a gap
    std::array<bool, kMarkupGaps> inText{}, inAnchor{};
    std::size_t valuesNeeded = 0;

    Shape(const QString &shape, const QFont &font)
    {
        const int gaps = countGaps(shape);
        if (gaps == 0 || shape.size() > kMaxShapeChars || !gapsStandApart(shape) || !markupTagsCloseCleanly(shape))
            return;
        doc = parseMarkup(shape, font);
        for (const MarkupStyle &style : doc.styles)
            measures.push_back(markupFontMeasures(style.font));
        // Every gap must be found as text of a word or in an href: one the
        // parser took as a colour, a column or a picture is not a value's place.
        int found = 0;
        for (std::size_t i = 0; i < doc.tokens.size(); ++i) {
            const int inToken = note(doc.tokens[i].text, inText);
            if (inToken > 0 && doc.tokens[i].kind != MarkupTokenKind::Word)
                return;
            const auto isSpace = [&](std::size_t k) {
                return k < doc.tokens.size() && doc.tokens[k].kind == MarkupTokenKind::Space;
            };
            const auto styleSeen = [&] {
                return std::any_of(doc.tokens.begin(),
                                   doc.tokens.begin() + std::ptrdiff_t(i),
                                   [&](const MarkupToken &t) { return t.style == doc.tokens[i].style; });
            };
            if (inToken > 0)
                words.push_back({i, i > 0 && isSpace(i - 1), isSpace(i + 1), !styleSeen()});
            found += inToken;
        }
        for (qsizetype i = 0; i < doc.anchors.size(); ++i) {
            const int inHref = note(doc.anchors[i], inAnchor);
            if (inHref > 0)
                anchors.push_back(i);
            found += inHref;
        }
        usable = found == gaps;
    }

    int note(QStringView text, std::array<bool, kMarkupGaps> &where)
    {
        int count = 0;
        for (QChar c : text)
            if (const int index = gapIndex(c); index >= 0) {
                where[std::size_t(index)] = true;
                valuesNeeded = std::max(valuesNeeded, std::size_t(index) + 1);
                ++count;
            }
        return count;
    }
};

MarkupShapes::MarkupShapes() = default;
MarkupShapes::~MarkupShapes() = default;

std::shared_ptr<const MarkupShapes::Shape> MarkupShapes::parsed(const QString &shape, const QFont &font)
{
    const int generation = markupFontGeneration();
    if (generation != fGeneration || font != fFont || fShapes.size() >= kMaxShapes) {
        fShapes.clear();
        fFont = font;
        fGeneration = generation;
    }
    std::shared_ptr<const Shape> &known = fShapes[shape];
    if (!known)
        known = std::make_shared<const Shape>(shape, font);
    return known;
}

std::optional<MarkupDocument> MarkupShapes::document(const QString &shape, std::span<const QString> values,
                                                     const QFont &font)
{
    const std::shared_ptr<const Shape> parsedShape = parsed(shape, font);
    const Shape &s = *parsedShape;
    if (!s.usable || values.size() < s.valuesNeeded)
        return std::nullopt;
    std::array<QString, kMarkupGaps> texts;
    for (std::size_t i = 0; i < s.valuesNeeded; ++i) {
        if (s.inAnchor[i] && !isPlainHrefValue(values[i]))
            return std::nullopt;
        if (!s.inText[i])
            continue;
        std::optional<QString> read = readTextValue(values[i]);
        if (!read)
            return std::nullopt;
        texts[i] = std::move(*read);
    }
    // Built in one pass, the shape's tokens copied and its words filled in
    // turn: a value of several words adds tokens without moving the rest.
    MarkupDocument doc;
    doc.background = s.doc.background;
    doc.styles = s.doc.styles;
    doc.anchors = s.doc.anchors;
    for (qsizetype anchor : s.anchors)
        doc.anchors[anchor] = fillMarkupGaps(doc.anchors[anchor], values);
    doc.tokens.reserve(s.doc.tokens.size() + kMarkupGaps * 4);
    const std::span<const QString> filled(texts.data(), s.valuesNeeded);
    std::size_t copied = 0;
    for (const Shape::Word &word : s.words) {
        doc.tokens.insert(doc.tokens.end(),
                          s.doc.tokens.begin() + std::ptrdiff_t(copied),
                          s.doc.tokens.begin() + std::ptrdiff_t(word.token));
        copied = word.token + 1;
        const MarkupToken &token = s.doc.tokens[word.token];
        const std::size_t style = std::size_t(token.style);
        QString text = fillMarkupGaps(token.text, filled);
        // Blanks of the value next to blanks around it would be one run of
        // blanks, or two when a tag parts them: the shape cannot tell which.
        const bool blankFirst = text.isEmpty() || isMarkupBlank(text.front());
        const bool blankLast = text.isEmpty() || isMarkupBlank(text.back());
        if ((blankFirst && word.spaceBefore && (!text.isEmpty() || word.spaceAfter)) ||
            (blankLast && word.spaceAfter && !text.isEmpty()) || (text.isEmpty() && word.firstOfStyle))
            return std::nullopt;
        if (!text.isEmpty() && std::none_of(text.begin(), text.end(), isMarkupBlank)) {
            MarkupToken &one = doc.tokens.emplace_back(token);
            one.width = s.measures[style]->wordWidth(text);
            one.text = std::move(text);
            continue;
        }
        appendMarkupWords(
            doc.tokens, text, token.style, token.anchor, doc.styles[style].spaceWidth, *s.measures[style]);
    }
    doc.tokens.insert(doc.tokens.end(), s.doc.tokens.begin() + std::ptrdiff_t(copied), s.doc.tokens.end());
    return doc;
}
