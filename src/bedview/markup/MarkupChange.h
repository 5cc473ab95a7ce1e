#pragma once

#include "bedview/markup/MarkupDocument.h"
#include "bedview/markup/MarkupLayout.h"

#include <QRect>

#include <optional>

// Where the picture of a markup text changes when its text changes, so that
// a widget draws and repaints only that part: a countdown's number ticking
// in a row or header, not the whole row or header.
struct MarkupChangedArea {
    // The band, as high as the text is drawn, across every piece whose words,
    // picture, style or place differ, widened for glyphs that reach past their
    // box; empty when no piece differs.
    QRect area;
    // Every piece kept its place and size: the text measures the same at any
    // width.
    bool samePlaces = true;
};

// Both texts are laid out for the same width; `height` is the height they
// are drawn in. Nothing when the texts differ in shape (background, height,
// or the number and kinds of their pieces): the whole text is to be drawn
// again.
std::optional<MarkupChangedArea> changedMarkupArea(const MarkupDocument &before, const MarkupLayout &beforeLayout,
                                                   const MarkupDocument &after, const MarkupLayout &afterLayout,
                                                   int height);
