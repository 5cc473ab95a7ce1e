#pragma once
// The automatic bed layout: when a bed list names beds the station does
// not show, pick the grid of the first FORMAT_LAYOUT_AUTO rule that fits
// the bed count, rewrite the bed positions of the INI file and restart.

#include "protocol/parser/uParserTargets.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One rule "min-max|layout|columns|rows;".
struct TAutoLayoutRule {
    int Min = 0;
    int Max = 0;
    QString Layout;
    int Columns = 0;
    int Rows = 0;
};

// The first rule of aRules whose range holds aBedCount. A text of one
// character or less has no rules; a rule not ended by ";" ends the text.
// A number that is not an integer throws EParserError.
std::optional<TAutoLayoutRule> FindAutoLayoutRule(const QString &aRules, int aBedCount);

// What the layout writes to, restarts and tells of a grid too small.
struct TAutoLayoutTargets {
    IParserSettings &Settings;
    IParserLog &Log;
    std::function<void(const QString &)> ShowStatus;
};

// Runs the layout for the received bed names, in their order.
void RunAutoBedLayout(const TAutoLayoutTargets &aTargets, const QStringList &aBedNames);
