/*
 * Compares two layouts of the same markup and finds the horizontal band where their pieces differ.
 * Pieces are matched by index, so any difference in background, height, piece count or a piece's
 * kind gives no band. Otherwise each differing piece widens the band by the union of its old and
 * new rectangles. The band spans the full given height, with an overhang margin on each side.
 */
#include "bedview/markup/MarkupChange.h"

#include <cmath>

namespace {

// Pixels a glyph may reach past its box (bold and italic overhang,
// antialiasing).
constexpr int kGlyphOverhang = 3;

bool SameStyle(const MarkupDocument &before, int beforeStyle, const MarkupDocument &after, int afterStyle)
{
    // Styles are compared by font and colour rather than by index, since each document numbers its
    // own styles.
    const MarkupStyle &a = before.styles[std::size_t(beforeStyle)];
    const MarkupStyle &b = after.styles[std::size_t(afterStyle)];
    return a.font == b.font && a.color == b.color;
}

bool SamePiece(const MarkupDocument &before, const MarkupFragment &a, const MarkupDocument &after,
               const MarkupFragment &b)
{
    if (a.rect != b.rect || a.text != b.text)
        return false;
    switch (a.kind) {
    case MarkupFragment::Kind::Text:
        return a.baseline == b.baseline && SameStyle(before, a.style, after, b.style);
    case MarkupFragment::Kind::Image:
        // An image whose source text and rectangle are the same counts as unchanged.
        return true;
    case MarkupFragment::Kind::Rule:
        return a.color == b.color;
    }
    return false;
}

} // namespace

std::optional<MarkupChangedArea> changedMarkupArea(const MarkupDocument &before, const MarkupLayout &beforeLayout,
                                                   const MarkupDocument &after, const MarkupLayout &afterLayout,
                                                   int height)
{
    if (before.background != after.background || beforeLayout.height != afterLayout.height ||
        beforeLayout.fragments.size() != afterLayout.fragments.size())
        return std::nullopt;
    qreal left = 0, right = 0;
    bool changed = false;
    MarkupChangedArea out;
    for (std::size_t i = 0; i < beforeLayout.fragments.size(); ++i) {
        const MarkupFragment &a = beforeLayout.fragments[i];
        const MarkupFragment &b = afterLayout.fragments[i];
        if (a.kind != b.kind)
            return std::nullopt;
        if (SamePiece(before, a, after, b))
            continue;
        // The first differing piece whose rectangle moved or changed size clears samePlaces for
        // good.
        out.samePlaces = out.samePlaces && a.rect == b.rect;
        const QRectF both = a.rect.united(b.rect);
        // The first changed piece sets the band; later ones only widen it.
        left = changed ? std::min(left, both.left()) : both.left();
        right = changed ? std::max(right, both.right()) : both.right();
        changed = true;
    }
    // With no differing piece, the area is empty and samePlaces stays true.
    if (!changed)
        return out;
    // Example: a piece from 40.3 to 52.7 gives from = 40 − 3 = 37 and to = 53 + 3 = 56, a band 19
    // pixels wide.
    const int from = int(std::floor(left)) - kGlyphOverhang;
    const int to = int(std::ceil(right)) + kGlyphOverhang;
    out.area = QRect(from, 0, to - from, height);
    return out;
}
