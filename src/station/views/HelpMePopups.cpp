/*
 * Builds the two help-call windows on a shared frameless, always-on-top yellow frame holding a
 * black panel with a coloured title strip, and the book that opens, places and tracks them.
 * Derived constructors add lines and buttons, set their texts and then call LayOut, which shrinks
 * the title and stacks the wrapped lines above the buttons. THelpMePopups places each new window
 * on a free cell with FreePopupPosition, keeps QPointer lists, drops entries when a window closes
 * through OnFormClose and deletes the remaining ones on destruction. Confirming a call goes
 * through THelpMeConfirmSend and leaves the window open until it answers with an empty error.
 */
#include "station/views/HelpMePopups.h"

#include "bedview/markup/WidgetColors.h"
#include "l10n/fmResourceLocalizer.h"
#include "station/views/GridLayoutRules.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {
// Text numbers passed to TDAResourceLocalizer::Text.
constexpr int kOkText = 4;
constexpr int kConfirmText = 27;
constexpr int kHelpFromText = 228;
constexpr int kReceivedAtText = 229;
constexpr int kNotSentConfirmAgainText = 230;
constexpr int kHelpTakenByText = 231;
constexpr int kBedNameText = 232;
constexpr int kAtText = 233;
constexpr int kDismissText = 234;

const QString kYellow = QStringLiteral("#FFFF00");

void Paint(QWidget &aWidget, const QString &aBackground)
{
    // Sets the background and makes the widget's text white.
    SetColors(aWidget, QPalette::Window, QColor(aBackground), QPalette::WindowText, Qt::white);
}

QFont Tahoma(int aPixelSize, bool aBold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(aPixelSize);
    font.setBold(aBold);
    return font;
}

QString KindText(bool aBlueCode)
{
    // The call kind's text, chosen by aBlueCode; it opens both the title and the first line.
    return TDAResourceLocalizer::Text(aBlueCode ? 247 : 246);
}

template <class T>
void Forget(std::vector<QPointer<T>> &aList, const QObject *aGone)
{
    // Drops entries whose window is gone and the one equal to aGone; with nullptr only the gone
    // ones go.
    aList.erase(std::remove_if(aList.begin(),
                               aList.end(),
                               [aGone](const QPointer<T> &p) { return p.isNull() || p.data() == aGone; }),
                aList.end());
}

} // namespace

THelpPopupBase::THelpPopupBase(const QString &aTitleColor)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Qt does not delete the window on close; closeEvent does it itself, once, after telling the
    // owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kSize);
    Paint(*this, kYellow);
    FPanel = new QWidget(this);
    // An 8-pixel yellow border around the black panel: 536 - 16 = 520 and 264 - 16 = 248.
    FPanel->setGeometry(8, 8, 520, 248);
    Paint(*FPanel, QStringLiteral("#000000"));
    auto *strip = new QWidget(FPanel);
    strip->setGeometry(0, 0, 520, 48);
    Paint(*strip, aTitleColor);
    lblTitle = new QLabel(strip);
    lblTitle->setGeometry(10, 0, 500, 48);
    lblTitle->setFont(Tahoma(24, true));
    lblTitle->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
}

QLabel *THelpPopupBase::AddLine(int aTop, int aPixelSize, bool aBold)
{
    auto *label = new QLabel(FPanel);
    // One line tall at first (pixel size plus 12); LayOut sets the height the wrapped text needs.
    label->setGeometry(10, aTop, 500, aPixelSize + 12);
    label->setFont(Tahoma(aPixelSize, aBold));
    label->setWordWrap(true);
    // The requested top is kept so LayOut can push the line below a wrapped predecessor but never
    // above its own top.
    FLines.emplace_back(label, aTop);
    return label;
}

QPushButton *THelpPopupBase::AddButton(const QString &aText, int aLeft)
{
    auto *button = new QPushButton(aText, FPanel);
    // Buttons start at 192; LayOut only moves them lower.
    button->setGeometry(aLeft, 192, 170, 42);
    button->setFont(Tahoma(16, true));
    FButtons.push_back(button);
    return button;
}

// A text is never cut: the title shrinks to its width, lines wrap, and the
// buttons and the window make room below them.
void THelpPopupBase::LayOut()
{
    QFont title = lblTitle->font();
    // Shrinks one pixel at a time and stops at 14 pixels, whatever the width then.
    while (title.pixelSize() > 14 && QFontMetrics(title).horizontalAdvance(lblTitle->text()) > lblTitle->width())
        title.setPixelSize(title.pixelSize() - 1);
    lblTitle->setFont(title);
    int bottom = 0;
    for (auto [label, top] : FLines) {
        if (label->text().isEmpty())
            continue; // an empty error line takes no room
        // The line goes to its top or just below the previous non-empty line, whichever is lower,
        // and gets the height its text needs at its width.
        label->setGeometry(label->x(), std::max(top, bottom), label->width(), label->heightForWidth(label->width()));
        bottom = label->geometry().bottom() + 1;
    }
    // The buttons stay at 192 unless the lines end below 186; the panel adds the 42-pixel button
    // and a 14-pixel margin, so 192 + 56 = 248, and the window 248 + 16 = 264, never smaller than
    // kSize.
    const int buttonsTop = std::max(192, bottom + 6);
    for (QPushButton *button : FButtons)
        button->move(button->x(), buttonsTop);
    FPanel->resize(FPanel->width(), buttonsTop + 56);
    setFixedSize(kSize.width(), std::max(kSize.height(), FPanel->height() + 16));
}

// Closing tells the owner once and releases the window after the event that
// closed it, so a button may close its own window.
void THelpPopupBase::closeEvent(QCloseEvent *aEvent)
{
    aEvent->accept();
    // A second close before deleteLater runs is accepted without telling the owner again.
    if (FClosed)
        return;
    FClosed = true;
    // The owner hears of the close while the object still exists, before its deletion is queued.
    if (OnFormClose)
        OnFormClose(this);
    deleteLater();
}

TPopupHelpMeForm::TPopupHelpMeForm(THelpMeCall aCall, THelpMeConfirmSend aOnConfirm, THelpMeDismiss aOnDismiss)
    : THelpPopupBase(QStringLiteral("#020067")), FCall(std::move(aCall)), FOnConfirm(std::move(aOnConfirm)),
      FOnDismiss(std::move(aOnDismiss))
{
    const QString kind = KindText(FCall.BlueCode);
    lblTitle->setText(TitleText());
    lblAlarmType = AddLine(58, 29, true);
    lblAlarmType->setText(kind);
    lblFrom = AddLine(103, 22, false);
    lblFrom->setText(TDAResourceLocalizer::Text(kHelpFromText) + FCall.UserHelpMe);
    lblTime = AddLine(140, 22, false);
    lblTime->setText(TDAResourceLocalizer::Text(kReceivedAtText) + FCall.TimeHelpMe);
    // The error line starts empty, so LayOut gives it no room until a send fails.
    lblError = AddLine(166, 14, true);
    lblError->setStyleSheet(QStringLiteral("color: #FF4040"));
    btnConferma = AddButton(TDAResourceLocalizer::Text(kConfirmText), 50);
    btnAnnulla = AddButton(TDAResourceLocalizer::Text(kDismissText), 300);
    // The lambdas take this as context and are disconnected when the window is destroyed.
    connect(btnConferma, &QPushButton::clicked, this, [this] { btnConfermaClick(); });
    connect(btnAnnulla, &QPushButton::clicked, this, [this] { btnAnnullaClick(); });
    LayOut();
}

QString TPopupHelpMeForm::TitleText() const
{
    return KindText(FCall.BlueCode) + QStringLiteral(" - ") + FCall.BedName + QStringLiteral(" - ") + FCall.Department;
}

QString TPopupHelpMeForm::LineTexts() const
{
    return lblAlarmType->text() + u'\n' + lblFrom->text() + u'\n' + lblTime->text();
}

QString TPopupHelpMeForm::ErrorText() const
{
    return lblError->text();
}

// The popup closes only once the take-in-charge is sent: a call that did not
// reach the server must stay in front of the nurse.
void TPopupHelpMeForm::btnConfermaClick()
{
    // Without a send callback, confirming just closes the window.
    if (!FOnConfirm) {
        close();
        return;
    }
    // Disabled while the send runs, so a second confirm cannot go out; the old error is cleared.
    btnConferma->setEnabled(false);
    lblError->clear();
    // The answer may arrive after the window was closed and deleted; the QPointer is then null and
    // the answer is ignored.
    QPointer<TPopupHelpMeForm> self(this);
    FOnConfirm(FCall.Guid, FCall.BlueCode, [self](const QString &aError) {
        if (!self)
            return;
        if (aError.isEmpty()) {
            self->close();
            return;
        }
        // On failure the error is shown, the layout redone so the window can grow, and the button
        // enabled again for another try.
        self->lblError->setText(TDAResourceLocalizer::Text(kNotSentConfirmAgainText) + aError);
        self->LayOut();
        self->btnConferma->setEnabled(true);
    });
}

void TPopupHelpMeForm::btnAnnullaClick()
{
    // The dismiss is reported before the window closes.
    if (FOnDismiss)
        FOnDismiss(FCall.Guid);
    close();
}

TPopupHelpMeInChargeForm::TPopupHelpMeInChargeForm(bool aBlueCode, const QString &aBedId, const QString &aUserInfo,
                                                   const QString &aDateTime)
    : THelpPopupBase(QStringLiteral("#39C26A"))
{
    // The title is the call kind alone; the lines carry who took it, the bed and the time.
    lblTitle->setText(KindText(aBlueCode));
    lblTakenBy = AddLine(58, 20, false);
    lblTakenBy->setText(TDAResourceLocalizer::Text(kHelpTakenByText) + aUserInfo);
    lblBed = AddLine(100, 20, false);
    lblBed->setText(TDAResourceLocalizer::Text(kBedNameText) + aBedId);
    lblTime = AddLine(140, 20, false);
    lblTime->setText(TDAResourceLocalizer::Text(kAtText) + aDateTime);
    btnChiudi = AddButton(TDAResourceLocalizer::Text(kOkText), 175);
    connect(btnChiudi, &QPushButton::clicked, this, [this] { close(); });
    LayOut();
}

QString TPopupHelpMeInChargeForm::TitleText() const
{
    return lblTitle->text();
}

QString TPopupHelpMeInChargeForm::LineTexts() const
{
    return lblTakenBy->text() + u'\n' + lblBed->text() + u'\n' + lblTime->text();
}

THelpMePopups::THelpMePopups(std::function<QRect()> aWorkArea, THelpMeConfirmSend aConfirm, THelpMeDismiss aDismiss)
    : FWorkArea(std::move(aWorkArea)), FConfirm(std::move(aConfirm)), FDismiss(std::move(aDismiss))
{
}

// The popups answer to the main window; they go with it rather than be
// left with handlers that point at nothing.
THelpMePopups::~THelpMePopups()
{
    // Deleting destroys each window without a close event, so OnFormClose does not run and the
    // lists do not change while they are walked; windows already gone give a null pointer, and
    // deleting null does nothing.
    for (auto &p : FHelpMePopups)
        delete p.data();
    for (auto &p : FInChargePopups)
        delete p.data();
}

void THelpMePopups::Place(QWidget &aPopup) const
{
    // Only windows still alive count; their frame geometry is what the new one must avoid.
    std::vector<QRect> open;
    for (const auto &popup : FHelpMePopups)
        if (popup)
            open.push_back(popup->frameGeometry());
    for (const auto &popup : FInChargePopups)
        if (popup)
            open.push_back(popup->frameGeometry());
    aPopup.move(FreePopupPosition(FWorkArea(), aPopup.size(), open));
}

TPopupHelpMeForm *THelpMePopups::ShowHelpMePopup(const THelpMeCall &aCall)
{
    // Dead entries go first, so each pointer below can be dereferenced.
    Forget(FHelpMePopups, nullptr);
    // The same non-empty GUID answers the open window as it is, neither moved nor raised; an empty
    // GUID always opens a new one.
    for (const auto &open : FHelpMePopups)
        if (open->Guid() == aCall.Guid && !aCall.Guid.isEmpty())
            return open.data();
    auto *popup = new TPopupHelpMeForm(aCall, FConfirm, FDismiss);
    // The callback uses this; the destructor deletes the remaining windows, so it never runs after
    // the book is gone.
    popup->OnFormClose = [this](THelpPopupBase *aForm) { Forget(FHelpMePopups, aForm); };
    // Placed before it joins the list, so it is not counted among the windows it must avoid.
    Place(*popup);
    FHelpMePopups.emplace_back(popup);
    popup->show();
    return popup;
}

TPopupHelpMeInChargeForm *THelpMePopups::ShowHelpMeInChargePopup(bool aBlueCode, const QString &aBedName,
                                                                 const QString &aUserInfo, const QString &aDateTime)
{
    // In-charge notices are never matched: each call opens a new window.
    Forget(FInChargePopups, nullptr);
    auto *popup = new TPopupHelpMeInChargeForm(aBlueCode, aBedName, aUserInfo, aDateTime);
    popup->OnFormClose = [this](THelpPopupBase *aForm) { Forget(FInChargePopups, aForm); };
    Place(*popup);
    FInChargePopups.emplace_back(popup);
    popup->show();
    return popup;
}
