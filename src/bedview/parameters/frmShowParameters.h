#pragma once
// The live parameters of several devices as a tree: one top-level row per
// device (group), one child row per parameter with its value and unit.

#include "protocol/model/uClasses.h"

#include <QWidget>

#include <array>

class QTreeWidget;

class TShowParametersForm : public QWidget {
    Q_OBJECT

public:
    explicit TShowParametersForm(QWidget *aParent = nullptr);

    // Rebuilds the tree; column widths follow the longest texts, and a single
    // group is shown expanded.
    void FillParametersView(const TParameterDevices &aParameterDevices);
    // Column captions; aCaptions are the texts of 125, 126 and 127.
    void SetTranslations(const QString &aName, const QString &aValue, const QString &aUnit);

    QTreeWidget *tvParameters() const { return FTree; }

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    void ApplyShares();

    QTreeWidget *FTree = nullptr;
    // Shares of the last fill, kept so the columns follow the window's width.
    std::array<int, 3> FShares{40, 20, 40};
};
