/*
 * Builds and drives a fixed-width panel beside the ward grid holding an HTML list box whose
 * entries come from a TStationAlarmList. Fill creates that list, so it must run before Update,
 * Toggle's opening, Click or ShowBedParams. Toggle shows or hides the panel and tells every bed
 * frame. A click or a header double click ends in ShowBedDetail, which puts one bed alone on the
 * grid and then asks for its devices or shows it has none.
 */
#include "station/BedListPanel.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "config/uConfiguration.h"
#include "station/GridFrames.h"
#include "station/StationPrompts.h"
#include "station/StationTexts.h"
#include "station/views/StationAlarmList.h"
#include "station/views/WorkAreaPanel.h"

#include <QVBoxLayout>

namespace {
constexpr int kEntryHeight = 75;
constexpr int kDefaultWidth = 320;
constexpr int kBedWithoutNameText = 207;
} // namespace

TBedListPanel::TBedListPanel(QWidget &aParent, TTargets aTargets) : FTargets(std::move(aTargets))
{
    const TConfiguration &conf = FTargets.Configuration;
    FPanel = new QWidget(&aParent);
    FPanel->setObjectName(QStringLiteral("PanelListBox"));
    // A configured width of zero or less falls back to 320 pixels.
    FPanel->setFixedWidth(conf.Layout().fBedListWidth > 0 ? conf.Layout().fBedListWidth : kDefaultWidth);
    FListBox = new THTMListBox(FPanel);
    FListBox->setObjectName(QStringLiteral("BedListBox"));
    FListBox->setItemHeight(kEntryHeight);
    FListBox->setPictureContainer(&FTargets.Pictures);
    auto *layout = new QVBoxLayout(FPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FListBox);
    // Starts closed, so IsOpen is false until the first Toggle.
    FPanel->hide();
    connect(FListBox, &THTMListBox::itemClicked, this, [this](int aRow) { Click(aRow); });
}

TBedListPanel::~TBedListPanel() = default;

bool TBedListPanel::IsOpen() const
{
    return !FPanel->isHidden();
}

void TBedListPanel::Fill()
{
    const TConfiguration &conf = FTargets.Configuration;
    const TWardGrid &grid = FTargets.Grid;
    const TStationTiles &tiles = FTargets.Tiles;
    // Each Fill makes a new list, dropping the previous one and its entries.
    FAlarms = std::make_unique<TStationAlarmList>(*FListBox,
                                                  conf.Layout().fBedListHtml,
                                                  conf.Layout().fColBedList,
                                                  [&grid, &tiles](const QString &aBed) -> std::optional<QString> {
                                                      for (int slot = 0; slot < grid.TotalBeds(); ++slot)
                                                          if (tiles[size_t(slot)]->BedName() == aBed) {
                                                              const TBedFrame *frame = BedFrameAt(grid, slot);
                                                              return frame ? frame->HTMLHeader()->Hint() : QString();
                                                          }
                                                      return std::nullopt;
                                                  });
    QStringList beds;
    // Assumes Tiles holds at least TotalBeds entries, in slot order.
    for (int slot = 0; slot < grid.TotalBeds(); ++slot)
        beds << tiles[size_t(slot)]->BedName();
    FAlarms->FillBedListBox(beds, QDateTime::currentDateTime());
}

void TBedListPanel::Update(bool aJustOpened)
{
    FAlarms->UpdateBedListBox(IsOpen(), aJustOpened, QDateTime::currentDateTime());
}

void TBedListPanel::Toggle()
{
    FListBox->setItemIndex(-1);
    const bool open = !IsOpen();
    FPanel->setVisible(open);
    for (TBedFrame *frame : BedFrames(FTargets.Grid)) {
        frame->SetBedListShown(open);
        frame->HideDevicePanel();
    }
    // Opening refreshes the entries at once as just opened; closing restores the grid's layout;
    // either way bed widths are fitted afterwards.
    if (open)
        Update(true);
    else
        FTargets.Grid.RestoreGrid();
    FTargets.Grid.FitBedWidths();
}

void TBedListPanel::Click(int aRow)
{
    const TBedAlarm *entry = FAlarms->EntryAt(aRow);
    if (!entry)
        return;
    // An entry without a bed name only shows a prompt and leaves the grid as it is.
    if (entry->Bed().isEmpty()) {
        FTargets.Prompts.ShowMessage(StationText(kBedWithoutNameText));
        return;
    }
    ShowBedDetail(entry->Bed());
}

bool TBedListPanel::ShowBedDetail(const QString &aBedName)
{
    // The grid answers with the slot of the bed it shows, negative when no tile has that name.
    const int slot = FTargets.Grid.ShowBedDetail(aBedName);
    if (slot < 0)
        return false;
    FTargets.WorkArea.close(); // the bed asked for, not the page over it
    // The bed shown before keeps no device panel behind the new one.
    for (TBedFrame *frame : BedFrames(FTargets.Grid))
        frame->HideDevicePanel();
    ShowDeviceRequestOrNone(slot);
    return true;
}

void TBedListPanel::ShowBedParams(const QString &aBedName)
{
    // Does nothing while the list is already open or the grid has no tile in slot 0.
    if (IsOpen() || FTargets.Grid.Tile(0) == nullptr)
        return;
    bool listed = false;
    for (const TBedAlarm &entry : FAlarms->Entries())
        listed = listed || entry.Bed() == aBedName;
    if (!listed)
        return;
    // Toggle opens and refreshes the list, then the bed is put alone on the grid.
    Toggle();
    ShowBedDetail(aBedName);
}

void TBedListPanel::ShowDeviceRequestOrNone(int aSlot)
{
    // A slot past the end of Tiles counts as no tile; a negative slot never gets here because
    // ShowBedDetail returns first.
    const IStationTile *tile = aSlot < int(FTargets.Tiles.size()) ? FTargets.Tiles[size_t(aSlot)] : nullptr;
    if (!tile)
        return;
    // Without a bed ID there is nothing to ask for, so the frame shows the no-device state;
    // otherwise the request goes out through RequestDevices.
    if (tile->BedID().isEmpty()) {
        if (TBedFrame *frame = BedFrameAt(FTargets.Grid, aSlot))
            frame->ShowNoDevice();
        return;
    }
    FTargets.RequestDevices(tile->BedID());
}
