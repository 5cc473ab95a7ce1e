/*
 * Shows devices' parameters in a three-column tree with bold white text on black.
 * FillParametersView rebuilds the rows and stores column percentages from ParameterColumnShares.
 * ApplyShares turns those percentages into pixel widths, and an event filter on the tree's
 * viewport calls it again on each resize, so the widths follow the form.
 */
#include "bedview/parameters/frmShowParameters.h"

#include "bedview/markup/WidgetColors.h"
#include "bedview/parameters/ParameterRules.h"
#include "l10n/fmResourceLocalizer.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kParametersText = 125;
constexpr int kValueText = 126;
constexpr int kUnitOfMeasureText = 127;

constexpr int kRowHeight = 25;
constexpr int kIndent = 20;

} // namespace

TShowParametersForm::TShowParametersForm(QWidget *aParent) : QWidget(aParent)
{
    setObjectName(QStringLiteral("ShowParametersForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("tvParameters"));
    FTree->setColumnCount(3);
    FTree->setHeaderLabels({TDAResourceLocalizer::Text(kParametersText),
                            TDAResourceLocalizer::Text(kValueText),
                            TDAResourceLocalizer::Text(kUnitOfMeasureText)});
    // These are starting widths only; the first fill or the first resize of the viewport replaces
    // them with the stored shares.
    FTree->setColumnWidth(0, 300);
    FTree->setColumnWidth(1, 200);
    FTree->setColumnWidth(2, 150);
    FTree->setIndentation(kIndent);
    FTree->setUniformRowHeights(true);
    FTree->setFrameShape(QFrame::NoFrame);
    FTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // White bold on black by palette and font (see WidgetColors.h).
    SetPanelColors(*FTree, Qt::black, Qt::white);
    QFont bold = FTree->font();
    bold.setBold(true);
    FTree->setFont(bold);
    // The last column is not stretched, so the widths ApplyShares sets are the ones shown.
    FTree->header()->setStretchLastSection(false);
    layout->addWidget(FTree);
    // The columns keep their shares of whatever width the tree gets.
    FTree->viewport()->installEventFilter(this);
}

void TShowParametersForm::FillParametersView(const TParameterDevices &aParameterDevices)
{
    FTree->setUpdatesEnabled(false);
    FTree->clear();
    for (const TParameterDevice &device : aParameterDevices) {
        auto *group = new QTreeWidgetItem(FTree, {device.Name()});
        group->setSizeHint(0, QSize(0, kRowHeight));
        for (const TParameterData &p : device.Parameters())
            (new QTreeWidgetItem(group, {p.Id(), p.Value(), p.Type()}))->setSizeHint(0, QSize(0, kRowHeight));
    }
    FShares = ParameterColumnShares(aParameterDevices);
    ApplyShares();
    // With one device its group is opened at once; with several, every group stays closed.
    if (FTree->topLevelItemCount() == 1)
        FTree->topLevelItem(0)->setExpanded(true);
    FTree->setUpdatesEnabled(true);
}

void TShowParametersForm::ApplyShares()
{
    const int width = FTree->viewport()->width();
    for (int column = 0; column < 3; ++column)
        FTree->setColumnWidth(column, width / 100 * FShares[column]);
}

bool TShowParametersForm::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    // Only resizes of the tree's viewport are handled; the event always goes on to the base
    // filter, so it is never consumed.
    if (aWatched == FTree->viewport() && aEvent->type() == QEvent::Resize)
        ApplyShares();
    return QWidget::eventFilter(aWatched, aEvent);
}

void TShowParametersForm::SetTranslations(const QString &aName, const QString &aValue, const QString &aUnit)
{
    if (FTree->columnCount() <= 2)
        return;
    FTree->setHeaderLabels({aName, aValue, aUnit});
}
