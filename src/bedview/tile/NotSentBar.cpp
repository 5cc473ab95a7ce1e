/*
 * Shows up to kShownNotices unsent nurse requests in a framed bar, each as a row with the notice
 * text, a send-again button and a dismiss button, plus a count of the rest. All rows are built
 * once in the constructor and start hidden. Show refills them in the given order, stores each
 * row's notice id and makes the bar visible only when at least one notice exists. The buttons emit
 * SendAgainRequested or DismissRequested with the id their row holds at click time, so the owner
 * can change its notice list and call Show again. Colours are set through the palette helpers.
 */
#include "bedview/tile/NotSentBar.h"

#include "bedview/markup/WidgetColors.h"
#include "l10n/fmResourceLocalizer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Resource text ids, looked up anew on each SetTexts call.
constexpr int kDismissText = 234;
constexpr int kSendAgainText = 307;
constexpr int kMoreNotSentText = 311;

// Dark red on white (7:1), apart from every severity colour of the tile, in
// a larger bold type: read from across the room. By palette, not a style
// sheet: the tiles stay outside the style-sheet engine (WidgetColors.h).
const QColor kBackground(0xFF, 0xFF, 0xFF);
const QColor kBorder(0xCC, 0x00, 0x00);
const QColor kText(0xB0, 0x00, 0x00);
constexpr int kBorderWidth = 3;
constexpr qreal kTextScale = 1.25;

QFont BoldLarger(QFont aFont)
{
    aFont.setBold(true);
    if (aFont.pointSizeF() > 0)
        aFont.setPointSizeF(aFont.pointSizeF() * kTextScale);
    else
        aFont.setPixelSize(qRound(aFont.pixelSize() * kTextScale));
    return aFont;
}

} // namespace

TNotSentBar::TNotSentBar(QWidget *aParent) : QFrame(aParent)
{
    setObjectName(QStringLiteral("NotSentBar"));
    // A plain box frame draws its line in the foreground colour, so the border colour goes into
    // WindowText; the labels get kText separately.
    SetColors(*this, QPalette::Window, kBackground, QPalette::WindowText, kBorder);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(kBorderWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(2);
    const QFont font = BoldLarger(this->font());
    // Each row is a panel holding the label, which takes the spare width with stretch 1, and the
    // two buttons centred beside it.
    for (std::size_t i = 0; i < FRows.size(); ++i) {
        TRow &row = FRows[i];
        row.Panel = new QWidget(this);
        // Numbered object names let each row panel be found on its own.
        row.Panel->setObjectName(QStringLiteral("NotSentRow") + QString::number(i));
        auto *line = new QHBoxLayout(row.Panel);
        line->setContentsMargins(0, 0, 0, 0);
        row.Text = new QLabel(row.Panel);
        row.Text->setObjectName(QStringLiteral("NotSentText"));
        row.Text->setTextFormat(Qt::PlainText); // the reason and the alarm are others' words
        row.Text->setWordWrap(true);
        row.Text->setFont(font);
        SetTextColor(*row.Text, kText);
        row.SendAgain = new QPushButton(row.Panel);
        row.SendAgain->setObjectName(QStringLiteral("SendAgain"));
        row.SendAgain->setFont(font);
        row.Dismiss = new QToolButton(row.Panel);
        row.Dismiss->setObjectName(QStringLiteral("DismissNotSent"));
        // The multiplication sign serves as the dismiss glyph; its tooltip and accessible name are
        // set in SetTexts.
        row.Dismiss->setText(QStringLiteral("\u00D7"));
        row.Dismiss->setFont(font);
        line->addWidget(row.Text, 1);
        line->addWidget(row.SendAgain, 0, Qt::AlignVCenter);
        line->addWidget(row.Dismiss, 0, Qt::AlignVCenter);
        layout->addWidget(row.Panel);
        // The lambdas capture the row index, not the id, and read FRows[i].Id when clicked, so a
        // row refilled by Show reports the notice it shows now. A hidden row reports id 0.
        connect(row.SendAgain, &QPushButton::clicked, this, [this, i] { Q_EMIT SendAgainRequested(FRows[i].Id); });
        connect(row.Dismiss, &QToolButton::clicked, this, [this, i] { Q_EMIT DismissRequested(FRows[i].Id); });
        row.Panel->hide();
    }
    FMore = new QLabel(this);
    FMore->setObjectName(QStringLiteral("NotSentMore"));
    FMore->setTextFormat(Qt::PlainText);
    FMore->setFont(font);
    SetTextColor(*FMore, kText);
    FMore->hide();
    layout->addWidget(FMore);
    // Captions are set here so the buttons have text before the first Show; the bar stays hidden
    // until notices arrive.
    SetTexts();
    hide();
}

void TNotSentBar::Show(const std::vector<TNotSentNotice> &aNotices)
{
    for (std::size_t i = 0; i < FRows.size(); ++i) {
        TRow &row = FRows[i];
        // Rows past the notice count are hidden and their ids reset to 0; with 2 notices, only row
        // 2 is hidden.
        const bool shown = i < aNotices.size();
        row.Panel->setVisible(shown);
        row.Id = shown ? aNotices[i].Id : 0;
        if (!shown)
            continue;
        row.Text->setText(NoticeText(aNotices[i]));
        // A notice already being sent keeps its row but has Send again disabled, so it cannot be
        // sent twice at once.
        row.SendAgain->setEnabled(!aNotices[i].Sending);
    }
    // Counts the notices past the shown rows: 5 notices and 3 rows leave FHidden at 2. The
    // comparison comes first so fewer notices give 0 instead of a wrapped unsigned difference.
    FHidden = aNotices.size() > FRows.size() ? int(aNotices.size() - FRows.size()) : 0;
    FMore->setVisible(FHidden > 0);
    // Run again so the new FHidden count is put into the "more" text.
    SetTexts();
    setVisible(!aNotices.empty());
}

// Rewrites every localised caption and puts FHidden into the "more" text with arg; it runs from
// the constructor and after each Show.
void TNotSentBar::SetTexts()
{
    for (TRow &row : FRows) {
        row.SendAgain->setText(TDAResourceLocalizer::Text(kSendAgainText));
        row.Dismiss->setToolTip(TDAResourceLocalizer::Text(kDismissText));
        row.Dismiss->setAccessibleName(TDAResourceLocalizer::Text(kDismissText));
    }
    FMore->setText(TDAResourceLocalizer::Text(kMoreNotSentText).arg(FHidden));
}
