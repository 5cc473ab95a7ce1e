/*
 * Shows the received nearly-empty pumps as paged HTML tiles under a title and a page indicator.
 * ShowPumpList turns each pump into a tile string in FPumpStatusList using the PumpListRules
 * functions, recounts the pages, clamps the active page and updates the buttons. ShowPumpPage then
 * draws the active page's slice into the list box and rewrites the indicator and title, and the
 * page buttons go through the same two steps. Leaving page 1 starts the single-shot
 * TimerPumpFirstPage, whose timeout brings the panel back to page 1. FPumpMovingToPage keeps a new
 * list out while a page is being drawn.
 */
#include "station/views/PumpsPanel.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/WidgetColors.h"
#include "l10n/fmResourceLocalizer.h"
#include "station/views/PumpListRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Resource ids passed to TDAResourceLocalizer::Text for the panel's localized strings.
constexpr int kNoPumpsText = 158;
constexpr int kNearlyEmptyPumpsText = 159;
constexpr int kPreviousPageText = 226;
constexpr int kNextPageText = 227;
constexpr int kPumpEmptyMinText = 248;
} // namespace

TPumpsPanel::TPumpsPanel(QWidget *aParent) : QWidget(aParent)
{
    setFixedWidth(kWidth);
    SetColors(*this, QPalette::Window, Qt::black, QPalette::WindowText, Qt::white);

    HTMLabelDrugsInformation = new THTMLabel(this);
    HTMLabelDrugsInformation->setFixedHeight(40);
    plPumpPages = new QLabel(this);
    QFont bold = plPumpPages->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    plPumpPages->setFont(bold);
    plPumpPages->setAlignment(Qt::AlignCenter);
    // Its own colour: a style sheet above the panel would otherwise paint it black.
    plPumpPages->setStyleSheet(QStringLiteral("color: white;"));
    btnPreviusPage = new QToolButton(this);
    btnPreviusPage->setArrowType(Qt::LeftArrow);
    btnPreviusPage->setToolTip(TDAResourceLocalizer::Text(kPreviousPageText));
    btnNextPage = new QToolButton(this);
    btnNextPage->setArrowType(Qt::RightArrow);
    btnNextPage->setToolTip(TDAResourceLocalizer::Text(kNextPageText));
    // Both page buttons start hidden until PumpPageUpdate finds a page to move to.
    btnPreviusPage->setVisible(false);
    btnNextPage->setVisible(false);
    ContentListBox = new THTMListBox(this);
    ContentListBox->setItemHeight(90);

    auto *pages = new QHBoxLayout;
    pages->addWidget(btnPreviusPage);
    pages->addWidget(plPumpPages, 1);
    pages->addWidget(btnNextPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(HTMLabelDrugsInformation);
    layout->addLayout(pages);
    layout->addWidget(ContentListBox, 1);

    connect(btnNextPage, &QToolButton::clicked, this, [this] { acNextPumpPageExecute(); });
    connect(btnPreviusPage, &QToolButton::clicked, this, [this] { acPreviusPumpPageExecute(); });
    TimerPumpFirstPage.setSingleShot(true);
    // At construction FSettings still holds its defaults, so the freeze period is the default one
    // until SetSettings is called.
    TimerPumpFirstPage.setInterval(FSettings.FreezeMs);
    connect(&TimerPumpFirstPage, &QTimer::timeout, this, [this] { TimerPumpFirstPageTimer(); });
}

void TPumpsPanel::SetSettings(const TPumpsPanelSettings &aSettings)
{
    FSettings = aSettings;
    // Only a countdown that is already running is started again with the new period, so new
    // settings never arm the return to page 1 while page 1 is shown.
    const bool running = TimerPumpFirstPage.isActive();
    TimerPumpFirstPage.setInterval(std::max(1, FSettings.FreezeMs));
    if (running)
        TimerPumpFirstPage.start();
}

void TPumpsPanel::ShowPumpList(const std::vector<TStompPump> &aPumps)
{
    // A list that arrives while ShowPumpPage is drawing is dropped, not queued.
    if (FPumpMovingToPage)
        return;
    FPumpStatusList.clear();
    // With no pumps, the indicator shows the localized no-pumps text instead of "n / m", the title
    // counts 0 and paging restarts at page 1.
    if (aPumps.empty()) {
        plPumpPages->setText(TDAResourceLocalizer::Text(kNoPumpsText));
        btnPreviusPage->setVisible(false);
        btnNextPage->setVisible(false);
        HTMLabelDrugsInformation->setHTMLText(PumpListTitle(TDAResourceLocalizer::Text(kNearlyEmptyPumpsText), 0));
        ContentListBox->clear();
        FPumpPagesNumber = 0;
        FPumpActivePage = 1;
        return;
    }
    FPumpListUpdating = true;
    // The localized template is built once per list rather than once per pump.
    const QString tile = LocalizedPumpTemplate(FSettings.TileTemplate, TDAResourceLocalizer::Text(kPumpEmptyMinText));
    for (const TStompPump &pump : aPumps) {
        const TPumpColor color = PumpPriorityColor(pump.Time(), pump.Bed_Name(), pump.Drug_Name());
        // A pump with an unreadable time is logged and leaves no tile; a readable one of 30
        // minutes or more is still logged at debug level as NOT SHOWN.
        if (!color.Error.isEmpty()) {
            if (LogError)
                LogError(color.Error);
            continue;
        }
        if (color.Shown)
            FPumpStatusList << PumpTileHtml(
                tile, color.Color, pump.Bed_Name(), pump.Drug_Name(), pump.Pump_Number(), pump.TimeWithoutHours());
        if (LogDebug)
            LogDebug(QStringLiteral("Pump %1 %2 %3 %4")
                         .arg(pump.Bed_Name(),
                              pump.Drug_Name(),
                              pump.TimeWithoutHours(),
                              color.Shown ? QString() : QStringLiteral("NOT SHOWN")));
    }
    FPumpListUpdating = false;
    // Pages count only the shown tiles, not the received pumps.
    FPumpPagesNumber = PumpPageCount(int(FPumpStatusList.size()), FSettings.PerPage);
    // A shorter list may have taken away the page on show.
    if (FPumpActivePage > std::max(1, FPumpPagesNumber))
        FPumpActivePage = std::max(1, FPumpPagesNumber);
    PumpPageUpdate();
    // On a later page the box keeps its earlier tiles and indicator until paging or
    // TimerPumpFirstPage redraws it; the buttons are already updated.
    if (FPumpActivePage == 1)
        ShowPumpPage();
}

void TPumpsPanel::PumpPageUpdate()
{
    const TPumpPageButtons buttons = PumpPageButtons(FPumpActivePage, FPumpPagesNumber, FPumpListUpdating);
    btnPreviusPage->setVisible(buttons.Previous);
    btnNextPage->setVisible(buttons.Next);
}

void TPumpsPanel::ShowPumpPage()
{
    // Stopping first makes every page change restart the full freeze period; on page 1 the timer
    // stays stopped.
    TimerPumpFirstPage.stop();
    if (FPumpActivePage > 1)
        TimerPumpFirstPage.start();
    // While this is set, ShowPumpList returns at once.
    FPumpMovingToPage = true;
    plPumpPages->setText(PumpPageIndicator(FPumpActivePage, FPumpPagesNumber));
    // The title counts every shown tile across all pages, not only the tiles on this page.
    HTMLabelDrugsInformation->setHTMLText(
        PumpListTitle(TDAResourceLocalizer::Text(kNearlyEmptyPumpsText), int(FPumpStatusList.size())));
    {
        THTMListBox::UpdateGuard guard(*ContentListBox);
        ContentListBox->clear();
        // Example: 7 tiles, 3 per page, page 3 draws index 6 only; a page past the end draws
        // nothing.
        const TPumpPageRange range = PumpPageRange(int(FPumpStatusList.size()), FSettings.PerPage, FPumpActivePage);
        for (int i = range.First; i < range.First + range.Count; ++i)
            ContentListBox->addItem(FPumpStatusList[i]);
    }
    FPumpMovingToPage = false;
}

void TPumpsPanel::acNextPumpPageExecute()
{
    // This is also a no-op with 0 pages, so the counter never passes the last page.
    if (FPumpActivePage >= FPumpPagesNumber)
        return;
    ++FPumpActivePage;
    PumpPageUpdate();
    ShowPumpPage();
}

void TPumpsPanel::acPreviusPumpPageExecute()
{
    if (FPumpActivePage <= 1)
        return;
    --FPumpActivePage;
    PumpPageUpdate();
    ShowPumpPage();
}

void TPumpsPanel::TimerPumpFirstPageTimer()
{
    TimerPumpFirstPage.stop();
    // Already on page 1: there is nothing to redraw.
    if (FPumpActivePage < 2)
        return;
    FPumpActivePage = 1;
    PumpPageUpdate();
    ShowPumpPage();
}

QString TPumpsPanel::PageIndicator() const
{
    return plPumpPages->text();
}

QString TPumpsPanel::TitleHtml() const
{
    return HTMLabelDrugsInformation->HTMLText();
}

QStringList TPumpsPanel::ShownTiles() const
{
    return ContentListBox->items();
}

bool TPumpsPanel::PreviousVisible() const
{
    // isVisibleTo reports visibility relative to the panel, so it gives the same answer while the
    // panel itself is hidden.
    return btnPreviusPage->isVisibleTo(this);
}

bool TPumpsPanel::NextVisible() const
{
    return btnNextPage->isVisibleTo(this);
}
