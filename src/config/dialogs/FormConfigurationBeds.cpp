// The bed arrangement of the configuration dialog: panels, grid, import
// and update.
#include "config/dialogs/FormConfiguration.h"

#include "config/dialogs/BedGridView.h"
#include "config/dialogs/BedPanel.h"
#include "config/dialogs/DialogTexts.h"
#include "config/dialogs/FormConfigurationParts.h"
#include "config/dialogs/IniReplace.h"
#include "config/uConfiguration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace form_configuration;

namespace {
// Text numbers for the messages that the import and the bed-list update show through fAnswers.
constexpr int kImportBedPositionsText = 166;
constexpr int kBedRepeatedText = 201;
constexpr int kBedListUpdatedText = 202;
constexpr int kColumnsNeededText = 203;
constexpr int kNoBedListText = 204;
constexpr int kSaveAnywayText = 205;
} // namespace

// --- beds ---------------------------------------------------------------------

TBedPanel *TFormConfiguration::Panel(const QString &bed) const
{
    // Linear search by bed name. AddPanel never adds a second panel for a name, so the first match
    // is the only one. The answer is nullptr when no panel shows the bed.
    for (const auto &[name, panel] : FBedsList)
        if (name == bed)
            return panel;
    return nullptr;
}

void TFormConfiguration::ShowGrid()
{
    grid->Show(fGrid);
}

void TFormConfiguration::RemovePanels()
{
    for (auto &[bed, panel] : FBedsList) {
        // Hidden at once so the list looks empty now, although each panel is destroyed only later
        // by the event loop.
        panel->hide();
        panel->deleteLater(); // a panel may be inside its own mouse handler
    }
    // After this Panel() returns nullptr for every bed, so AddPanel builds new panels even for
    // names that were listed before.
    FBedsList.clear();
}

TBedPanel *TFormConfiguration::AddPanel(const QString &bed)
{
    // A name that already has a panel gets that panel back, which keeps one panel per bed.
    if (TBedPanel *existing = Panel(bed))
        return existing;
    auto *panel = new TBedPanel(bed, fPanelList->parentWidget());
    // BuildBedsPage leaves a stretch as the last item of the list; inserting at count() - 1 puts
    // each new panel before it, so the panels stay packed at the top in the order they were added.
    fPanelList->insertWidget(fPanelList->count() - 1, panel);
    connect(panel, &TBedPanel::DroppedAt, this, &TFormConfiguration::BedDropped);
    FBedsList.emplace_back(bed, panel);
    return panel;
}

// A disabled panel is recorded as assigned. BedDropped refuses disabled panels, so a placed bed
// cannot be dropped a second time.
std::vector<TFormConfiguration::PanelState> TFormConfiguration::Panels() const
{
    std::vector<PanelState> panels;
    for (const auto &[bed, panel] : FBedsList)
        panels.push_back({bed, !panel->isEnabled()});
    return panels;
}

void TFormConfiguration::RestorePanels(const std::vector<PanelState> &panels)
{
    // Rebuilt from nothing in snapshot order, so the order and the assigned state both come back
    // as they were.
    RemovePanels();
    for (const PanelState &state : panels) {
        TBedPanel *panel = AddPanel(state.bed);
        state.assigned ? panel->Assigned() : panel->NotAssigned();
    }
}

void TFormConfiguration::BedDropped(const QString &bed, const QPoint &globalPos)
{
    TBedPanel *panel = Panel(bed);
    const auto cell = grid->CellAt(globalPos);
    // The drop is ignored unless the bed has a panel, the panel is still enabled, the point lies
    // on a cell and that cell is empty, so a drop never overwrites a placed bed. CellAt gives the
    // column first and the row second, the order Cell takes.
    if (!panel || !panel->isEnabled() || !cell || !fGrid.Cell(cell->first, cell->second).isEmpty())
        return;
    fGrid.SetCell(cell->first, cell->second, bed);
    panel->Assigned();
    ShowGrid();
}

void TFormConfiguration::GridDoubleClick(int row, int column)
{
    // The view reports (row, column) while the grid takes (column, row), hence the swap.
    const QString cell = fGrid.Cell(column, row);
    if (cell.isEmpty())
        return;
    if (TBedPanel *panel = Panel(cell))
        panel->NotAssigned();
    fGrid.SetCell(column, row, QString());
    ShowGrid();
}

void TFormConfiguration::btnImportClick()
{
    fBeds.RequestBedList();
    // The nested loop runs for 100 ms, so the reply to RequestBedList can be handled before
    // BedList() is read further down.
    QEventLoop wait; // lets the answer arrive on this thread
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    wait.exec();
    if (!fAnswers.Confirm(Text(kImportBedPositionsText)))
        return;

    // Whatever stops the import leaves the arrangement as it was.
    const TBedGrid keptGrid = fGrid;
    const int keptSetting = fColumnSetting;
    const auto keptPanels = Panels();
    // Captures by reference and is called as return restore(), so each early exit puts back the
    // grid, the column setting and the panels exactly as they were.
    auto restore = [&] {
        fGrid = keptGrid;
        fColumnSetting = keptSetting;
        RestorePanels(keptPanels);
        ShowGrid();
    };

    // A grid of the same size but with no beds is shown while the column count is asked.
    fGrid = TBedGrid(fGrid.Columns(), fGrid.Rows());
    ShowGrid();
    const QString columns = fAnswers.ChooseColumns(QString::number(fColumnSetting));
    if (columns.isEmpty())
        return restore();
    // Any answer that does not give a positive number ends here, as does NumberOr's fallback of 0.
    const int setting = NumberOr(columns, 0);
    if (setting <= 0) {
        fAnswers.Inform(Text(kColumnsNeededText));
        return restore();
    }
    const std::optional<QStringList> list = fBeds.BedList();
    if (!list) {
        fAnswers.Inform(Text(kNoBedListText));
        return restore();
    }
    const TPlacement placement = PlaceBeds(setting, BedIdentifiers(*list));
    // The setting follows the number of columns the placement actually produced, not the number
    // typed.
    fColumnSetting = placement.grid.Columns();
    RemovePanels();
    fGrid = placement.grid;
    // Panels are made only for the beds that were placed, and each starts as assigned.
    for (const QString &bed : fGrid.Beds())
        AddPanel(bed)->Assigned();
    ShowGrid();
    if (placement.leftOut > 0)
        fAnswers.Inform(dialog_texts::BedsLeftOut(placement.leftOut));
    // Written at once, with the closing message. An empty placement still triggers the empty-grid
    // question, because emptyGridConfirmed is false.
    UpdateBedsList(true, false);
}

bool TFormConfiguration::UpdateBedsList(bool withMessage, bool emptyGridConfirmed)
{
    // Returns false when the empty-grid question is declined, when saving with repeats is
    // declined, or when writing fails. Only in the last case is there a message.
    if (fGrid.Beds().isEmpty() && !emptyGridConfirmed && !fAnswers.Confirm(dialog_texts::EmptyGridQuestion()))
        return false;
    // MarkRepeats works on a copy. That copy, as MarkRepeats left it, then replaces fGrid and is
    // shown before the save question.
    TBedGrid checked = fGrid;
    const auto repeats = MarkRepeats(checked);
    for (const TRepeatedBed &r : repeats)
        fAnswers.Inform(dialog_texts::FillS(Text(kBedRepeatedText), {r.bed, PositionText(r.column, r.row)}));
    fGrid = checked;
    ShowGrid();
    if (!repeats.empty() && !fAnswers.Confirm(Text(kSaveAnywayText)))
        return false;
    // Opening and then closing the INI file makes sure it exists before WritePositions edits it by
    // file name.
    fConf.OpenIniFile(); // makes the live file from its image when missing
    fConf.CloseIniFile();
    if (!WritePositions(fConf.Folders().fIniFileName, PositionWrites(fGrid))) {
        fAnswers.Inform(dialog_texts::PositionsNotWritten(fConf.Folders().fIniFileName));
        return false;
    }
    if (withMessage)
        fAnswers.Inform(Text(kBedListUpdatedText));
    return true;
}
