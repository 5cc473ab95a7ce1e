/*
 * Builds the header band with a title label and a loss banner side by side in one horizontal
 * layout, with only one of them visible at a time. ShowLoss hides the title and fills the banner,
 * and ShowTitle swaps back. The banner's text is kept in FLossHtml for LossHtml, and Layout
 * exposes the row so the icons can be added at its ends.
 */
#include "station/views/StationHeader.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/WidgetColors.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kTitlePoints = 18;
constexpr int kLossMinimumHeight = 48;
} // namespace

TStationHeader::TStationHeader(QWidget *aParent, const TPictureContainer &aPictures) : QWidget(aParent)
{
    // Object names let a style sheet or a findChild lookup address the header and its two labels.
    setObjectName(QStringLiteral("PanelHeader"));
    setMinimumHeight(kHeight);
    // The band is fixed vertically: it takes its size hint, at least kHeight, and the outer layout
    // never stretches it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    SetColors(*this, QPalette::Window, QColor(0x24, 0x36, 0x4a), QPalette::WindowText, Qt::white);
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("PanelTop"));
    QFont title = FTitle->font();
    title.setPointSize(kTitlePoints);
    FTitle->setFont(title);
    FLoss = new THTMLabel(this);
    FLoss->setObjectName(QStringLiteral("PanelError"));
    FLoss->setPictureContainer(&aPictures);
    FLoss->setVisible(false);
    FLoss->setMinimumHeight(kLossMinimumHeight);
    QSizePolicy grows = FLoss->sizePolicy();
    grows.setHeightForWidth(true); // the loss's reason may take more lines
    FLoss->setSizePolicy(grows);
    FLayout = new QHBoxLayout(this);
    FLayout->setContentsMargins(6, 10, 6, 10);
    // Both labels get stretch 1, so whichever is visible takes the width between the icons.
    FLayout->addWidget(FLoss, 1);
    FLayout->addWidget(FTitle, 1);
}

void TStationHeader::SetTitle(const QString &aTitle)
{
    FTitle->setText(aTitle);
}

QString TStationHeader::Title() const
{
    return FTitle->text();
}

void TStationHeader::SetTitleHint(const QString &aHint)
{
    FTitle->setToolTip(aHint);
}

void TStationHeader::ShowLoss(const QString &aHtml)
{
    // Shown before its text is set: the header's height then follows the
    // text's lines at once.
    FLoss->setVisible(true);
    // The text is kept so LossHtml can return it without asking the label.
    FLossHtml = aHtml;
    FLoss->setHTMLText(aHtml);
    FTitle->setVisible(false);
}

void TStationHeader::ShowTitle()
{
    // LossHtml still returns the last banner after the title is back.
    FLoss->setVisible(false);
    FTitle->setVisible(true);
}
