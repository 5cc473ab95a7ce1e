#pragma once
// The automatic bed layout: when a bed list names beds the station does not
// show, the grid of the first FORMAT_LAYOUT_AUTO rule that fits the bed count
// becomes the bed positions of halvora.ini, and the station restarts to show
// it. The router only tells which beds are missing; writing the settings and
// restarting are the station's.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class IRestartService;
class TConfiguration;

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

struct TAutoLayoutTargets {
    TConfiguration &Configuration; // the rules, and the file the grid is written to
    IRestartService &Restart;
    std::function<void(const QString &)> ShowStatus; // a grid too small for the beds
};

// Runs the layout for the received bed names, in their order.
void RunAutoBedLayout(const TAutoLayoutTargets &aTargets, const QStringList &aBedNames);
