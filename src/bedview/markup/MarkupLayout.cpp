#include "bedview/markup/MarkupLayout.h"

#include "bedview/markup/PictureContainer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int kMaxLines = 20000; // a pathological text stops here instead of hanging the UI
constexpr qreal kFlowGap = 4;    // least room before an item that left its column
constexpr qreal kRuleHeight = 1;
constexpr qreal kRuleMargin = 2;

struct LineItem {
    std::size_t fragment;
    MarkupImageAlign imageAlign;
};

class Layouter {
public:
    Layouter(const MarkupDocument &doc, const MarkupLayoutOptions &options, const TPictureContainer *pictures)
        : fDoc(doc), fPictures(pictures), fWidth(options.width > 0 ? options.width : 0),
          fFixedLineHeight(std::max<qreal>(0, options.fixedLineHeight))
    {
        fLayout.width = fWidth;
    }

    MarkupLayout run()
    {
        for (const MarkupToken &token : fDoc.tokens) {
            if (fLineCount >= kMaxLines)
                break;
            place(token);
        }
        if (!fLine.empty())
            finishLine(fLastStyle);
        fLayout.height = fY;
        return std::move(fLayout);
    }

private:
    bool wraps() const { return fWidth > 0; }

    void place(const MarkupToken &token)
    {
        fLastStyle = token.style;
        switch (token.kind) {
        case MarkupTokenKind::Word:
            word(token);
            break;
        case MarkupTokenKind::Space:
            fPendingSpace += token.width;
            fPendingSpaceStyle = token.style;
            break;
        case MarkupTokenKind::LineBreak:
            breakLine(token.style, true);
            break;
        case MarkupTokenKind::ParagraphStart:
            breakLine(token.style, false);
            fAlign = MarkupAlign(token.align);
            break;
        case MarkupTokenKind::ParagraphEnd:
            breakLine(token.style, false);
            fAlign = MarkupAlign::Left;
            break;
        case MarkupTokenKind::Indent:
            indent(token.width);
            break;
        case MarkupTokenKind::Image:
            image(token);
            break;
        case MarkupTokenKind::Rule:
            rule(token);
            break;
        }
    }

    // An explicit break: the next line starts at the left edge again.
    void breakLine(std::int16_t style, bool evenWhenEmpty)
    {
        if (evenWhenEmpty || !fLine.empty())
            finishLine(style);
        fColumn = 0;
        fX = 0;
        fPendingSpace = 0;
        fIndent.reset();
    }

    // IND takes effect with the next text or picture, whose width decides
    // whether the column can hold it at this width.
    void indent(qreal column)
    {
        fPendingSpace = 0;
        fIndent = column;
    }

    // Moves to the pending column before an item of `width` is placed. Text
    // that already runs past the column moves the column's content to the next
    // line instead of overprinting. A column that cannot hold the item whole
    // (a 28 px button at 340 in a 360 px row) gives way: the item follows the
    // line's content after a small gap, or starts the next line at the left edge,
    // so that nothing is cut at the right edge.
    void resolveIndent(qreal width, std::int16_t style)
    {
        if (!fIndent)
            return;
        const qreal column = *fIndent;
        const qreal blanks = fPendingSpace;
        fIndent.reset();
        if (!wraps() || column + blanks + width <= fWidth) {
            if (fX > column && !fLine.empty())
                finishLine(style);
            fColumn = column;
            fX = column;
            fPendingSpace = blanks;
            return;
        }
        fColumn = 0;
        fPendingSpace = 0;
        if (fLine.empty()) {
            fX = 0;
            return;
        }
        const qreal after = fX + std::max(blanks, kFlowGap);
        if (after + width <= fWidth) {
            fX = after;
            return;
        }
        finishLine(style);
        fX = 0;
    }

    // Starts a new line when `width` does not fit after the pending blanks. A
    // column too narrow for the item gives way to the left edge, so that only
    // an item wider than the whole line is ever cut or split.
    void makeRoom(qreal width, std::int16_t style)
    {
        resolveIndent(width, style);
        if (!wraps() || fX + fPendingSpace + width <= fWidth)
            return;
        if (!fLine.empty())
            finishLine(style);
        fPendingSpace = 0;
        if (fColumn > 0 && fColumn + width > fWidth) {
            fColumn = 0;
            fX = 0;
        }
    }

    void word(const MarkupToken &token)
    {
        const MarkupStyle &style = fDoc.styles[std::size_t(token.style)];
        makeRoom(token.width, token.style);
        if (!wraps() || fX + fPendingSpace + token.width <= fWidth) {
            addText(token.text, token.width, token.style, token.anchor);
            return;
        }
        // A word wider than the rest of the line: break it where it fills the line.
        const QStringView text(token.text);
        qsizetype done = 0;
        while (done < text.size() && fLineCount < kMaxLines) {
            const QStringView rest = text.mid(done);
            const qreal room = std::max<qreal>(0, fWidth - fX - fPendingSpace);
            qsizetype fit = fittingPrefix(style, rest, room);
            if (fit == 0) {
                if (!fLine.empty()) {
                    finishLine(token.style);
                    fPendingSpace = 0;
                    continue;
                }
                fit = 1; // not even one character fits: show it anyway, clipped
            }
            const QString piece = rest.left(fit).toString();
            addText(piece, style.metrics.horizontalAdvance(piece), token.style, token.anchor);
            done += fit;
            if (done < text.size()) {
                finishLine(token.style);
                fPendingSpace = 0;
            }
        }
    }

    // The longest prefix of `text` no wider than `room`. Glyphs are taken to be
    // at least a pixel wide, which bounds the search by the room.
    static qsizetype fittingPrefix(const MarkupStyle &style, QStringView text, qreal room)
    {
        qsizetype low = 0, high = std::min<qsizetype>(text.size(), qsizetype(room) + 1);
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            if (style.metrics.horizontalAdvance(text.left(mid).toString()) <= room)
                low = mid;
            else
                high = mid - 1;
        }
        return low;
    }

    void addText(const QString &text, qreal width, std::int16_t styleIndex, std::int16_t anchor)
    {
        const MarkupStyle &style = fDoc.styles[std::size_t(styleIndex)];
        // Words of one style that follow each other on a line are drawn as one run.
        if (!fLine.empty()) {
            MarkupFragment &last = fLayout.fragments[fLine.back().fragment];
            if (last.kind == MarkupFragment::Kind::Text && last.style == styleIndex && last.anchor == anchor &&
                std::abs(last.rect.right() - fX) < 0.01 && (fPendingSpace == 0 || fPendingSpaceStyle == styleIndex)) {
                const int blanks =
                    fPendingSpace > 0 ? std::max(1, int(std::lround(fPendingSpace / style.spaceWidth))) : 0;
                // Appended in place: no string of its own for the blanks and word.
                last.text.resize(last.text.size() + blanks, u' ');
                last.text.append(text);
                last.rect.setWidth(last.rect.width() + fPendingSpace + width);
                fX += fPendingSpace + width;
                fPendingSpace = 0;
                return;
            }
        }
        fX += fPendingSpace;
        fPendingSpace = 0;
        MarkupFragment fragment;
        fragment.kind = MarkupFragment::Kind::Text;
        fragment.style = styleIndex;
        fragment.anchor = anchor;
        fragment.rect = QRectF(fX, 0, width, style.ascent + style.descent);
        fragment.text = text;
        push(std::move(fragment), MarkupImageAlign::Baseline);
        fX += width;
    }

    void image(const MarkupToken &token)
    {
        QSizeF own = fPictures ? QSizeF(fPictures->pictureSize(token.text)) : QSizeF();
        if (!own.isValid())
            own = QSizeF(0, 0);
        const QSizeF box(token.width > 0 ? token.width : own.width(), token.height > 0 ? token.height : own.height());
        if (box.width() <= 0 && box.height() <= 0)
            return; // unknown picture without a size: nothing
        makeRoom(box.width(), token.style);
        fX += fPendingSpace;
        fPendingSpace = 0;
        MarkupFragment fragment;
        fragment.kind = MarkupFragment::Kind::Image;
        fragment.style = token.style;
        fragment.anchor = token.anchor;
        fragment.rect = QRectF(QPointF(fX, 0), box);
        fragment.text = token.text;
        push(std::move(fragment), MarkupImageAlign(token.align));
        fX += box.width();
    }

    void rule(const MarkupToken &token)
    {
        breakLine(token.style, false);
        MarkupFragment fragment;
        fragment.kind = MarkupFragment::Kind::Rule;
        fragment.style = token.style;
        fragment.rect = QRectF(0, fY + kRuleMargin, fWidth > 0 ? fWidth : fMaxRight, kRuleHeight);
        fragment.color = token.color;
        fLayout.fragments.push_back(std::move(fragment));
        fY += kRuleHeight + 2 * kRuleMargin;
        ++fLineCount;
    }

    void push(MarkupFragment fragment, MarkupImageAlign align)
    {
        fLayout.fragments.push_back(std::move(fragment));
        fLine.push_back(LineItem{fLayout.fragments.size() - 1, align});
    }

    // Places the pending line: text shares one baseline; pictures sit on it,
    // are centred in the line (middle) or hang from its top.
    void finishLine(std::int16_t styleForEmptyLine)
    {
        qreal ascent = 0, descent = 0, baselineImage = 0, otherImage = 0;
        for (const LineItem &item : fLine) {
            const MarkupFragment &f = fLayout.fragments[item.fragment];
            if (f.kind == MarkupFragment::Kind::Text) {
                const MarkupStyle &s = fDoc.styles[std::size_t(f.style)];
                ascent = std::max(ascent, s.ascent);
                descent = std::max(descent, s.descent);
            } else if (item.imageAlign == MarkupImageAlign::Baseline) {
                baselineImage = std::max(baselineImage, f.rect.height());
            } else {
                otherImage = std::max(otherImage, f.rect.height());
            }
        }
        if (fLine.empty() && !fDoc.styles.empty()) {
            const MarkupStyle &s = fDoc.styles[std::size_t(std::max<std::int16_t>(0, styleForEmptyLine))];
            ascent = s.ascent;
            descent = s.descent;
        }
        const qreal textAscent = std::max(ascent, baselineImage);
        const qreal textHeight = textAscent + descent;
        const qreal height = fFixedLineHeight > 0 ? fFixedLineHeight : std::max(textHeight, otherImage);
        const qreal baseline = fY + (height - textHeight) / 2 + textAscent;

        qreal right = 0;
        for (const LineItem &item : fLine)
            right = std::max(right, fLayout.fragments[item.fragment].rect.right());
        qreal shift = 0;
        if (fWidth > 0 && right < fWidth) {
            if (fAlign == MarkupAlign::Center)
                shift = (fWidth - right) / 2;
            if (fAlign == MarkupAlign::Right)
                shift = fWidth - right;
        }
        for (const LineItem &item : fLine) {
            MarkupFragment &f = fLayout.fragments[item.fragment];
            f.rect.translate(shift, 0);
            if (f.kind == MarkupFragment::Kind::Text) {
                const MarkupStyle &s = fDoc.styles[std::size_t(f.style)];
                f.baseline = baseline;
                f.rect.moveTop(baseline - s.ascent);
            } else if (item.imageAlign == MarkupImageAlign::Baseline) {
                f.rect.moveTop(baseline - f.rect.height());
            } else if (item.imageAlign == MarkupImageAlign::Middle) {
                f.rect.moveTop(fY + (height - f.rect.height()) / 2);
            } else {
                f.rect.moveTop(fY);
            }
        }
        fMaxRight = std::max(fMaxRight, right + shift);
        fY += height;
        ++fLineCount;
        fLine.clear();
        fX = fColumn;
        fPendingSpace = 0;
    }

    const MarkupDocument &fDoc;
    const TPictureContainer *fPictures;
    const qreal fWidth;
    const qreal fFixedLineHeight;
    MarkupLayout fLayout;
    std::vector<LineItem> fLine;
    qreal fX = 0;
    qreal fY = 0;
    qreal fColumn = 0;            // where wrapped lines of the current column start
    std::optional<qreal> fIndent; // IND column waiting for its first item
    qreal fPendingSpace = 0;
    std::int16_t fPendingSpaceStyle = 0;
    std::int16_t fLastStyle = 0;
    qreal fMaxRight = 0;
    MarkupAlign fAlign = MarkupAlign::Left;
    int fLineCount = 0;
};

} // namespace

QString MarkupLayout::anchorAt(const MarkupDocument &doc, QPointF point) const
{
    for (const MarkupFragment &f : fragments)
        if (f.anchor >= 0 && f.rect.contains(point) && f.anchor < doc.anchors.size())
            return doc.anchors[f.anchor];
    return {};
}

MarkupLayout layoutMarkup(const MarkupDocument &doc, const MarkupLayoutOptions &options,
                          const TPictureContainer *pictures)
{
    return Layouter(doc, options, pictures).run();
}
