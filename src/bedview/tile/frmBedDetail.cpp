// The detail side of the bed tile: camera, devices, live values, patient
// editor and menu.
#include "bedview/tile/frmBed.h"

#include "bedview/markup/MarkupEscape.h"
#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/WidgetColors.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/parameters/frmShowParameters.h"
#include "bedview/tile/CameraView.h"
#include "bedview/tile/TileRender.h"
#include "l10n/fmResourceLocalizer.h"
#include "logging/uLogger.h"
#include "protocol/uRequestPoster.h"
#include "protocol/uStompHeadersFactory.h"

#include <QAction>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace {
// Numbers of texts looked up with TDAResourceLocalizer::Text; the nurse sees them in tooltips,
// menu items, the device header and error messages.
constexpr int kRefreshText = 11;
constexpr int kNoDeviceForText = 236;
constexpr int kNotSentText = 237;
constexpr int kInvalidAddressText = 254;
constexpr int kCodeBlueText = 308;

// Fixed heights of the device and parameter header strips and the width of the refresh picture, in
// pixels.
constexpr int kDeviceHeaderHeight = 40;
constexpr int kParameterHeaderHeight = 40;
constexpr int kRefreshWidth = 40;
constexpr int kDefaultRowHeight = 60;
// Single-shot delays: from the answer to a patient save to the bed list request, and from filling
// the device list to asking for the first device's live values.
constexpr int kAdtDelayMs = 1000;
constexpr int kDeviceRequestDelayMs = 100;

// Builds a list with black background, white text, 13-pixel Tahoma and a fixed row height; it
// shares the tile's picture container with the headers.
THTMListBox *BlackList(QWidget *aParent, const char *aName, const TPictureContainer *aPictures, int aRowHeight)
{
    auto *list = new THTMListBox(aParent);
    list->setObjectName(QString::fromLatin1(aName));
    list->setPictureContainer(aPictures);
    SetPanelColors(*list, Qt::black, Qt::white);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    list->setFont(font);
    list->setItemHeight(aRowHeight);
    return list;
}

// Creates a markup label named for lookup and gives it the picture container; the caller adds it
// to a layout.
THTMLabel *HeaderLabel(QWidget *aParent, const char *aName, const TPictureContainer *aPictures)
{
    auto *label = new THTMLabel(aParent);
    label->setObjectName(QString::fromLatin1(aName));
    label->setPictureContainer(aPictures);
    return label;
}

// Creates a plain named child widget; each caller then gives it a layout.
QWidget *Panel(QWidget *aParent, const char *aName)
{
    auto *panel = new QWidget(aParent);
    panel->setObjectName(QString::fromLatin1(aName));
    return panel;
}

} // namespace

// Builds the area under the alarm list: a body row holding the device panel (header, connected/all
// choice, device list, live values) and the camera panel, plus a hidden result panel. It also sets
// up the two request timers. The device panel stays hidden until a device list or ShowNoDevice
// shows it.
void TBedFrame::BuildDetailView(QVBoxLayout &aLayout, const TPictureContainer *aPictures)
{
    const TTileSettings &s = FServices.Settings;

    // Below the alarms: the device panel and the camera panel side by side.
    FBody = Panel(this, "Body");
    auto *body = new QHBoxLayout(FBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    FPDevice = Panel(FBody, "PDevice");
    auto *device = new QVBoxLayout(FPDevice);
    device->setContentsMargins(0, 0, 0, 0);
    device->setSpacing(0);
    auto *panelHeader = Panel(FPDevice, "PanelHeader");
    panelHeader->setFixedHeight(kDeviceHeaderHeight);
    auto *headerLayout = new QHBoxLayout(panelHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    FHTMLDevices = HeaderLabel(panelHeader, "HTMLDevices", aPictures);
    headerLayout->addWidget(FHTMLDevices);
    device->addWidget(panelHeader);

    auto *sides = new QHBoxLayout;
    sides->setSpacing(0);
    FPlDevices = Panel(FPDevice, "plDevices");
    auto *devices = new QVBoxLayout(FPlDevices);
    devices->setContentsMargins(0, 0, 0, 0);
    auto *choice = new QVBoxLayout;
    choice->setContentsMargins(4, 2, 4, 2);
    FOnlyConnected = new QRadioButton(QStringLiteral("Show only connected devices"), FPlDevices);
    FOnlyConnected->setObjectName(QStringLiteral("rbOnlyConnectedDevices"));
    // Starts on "connected only", so the first server list is filtered the same way in
    // OnStompDeviceList.
    FOnlyConnected->setChecked(true);
    FAllDevices = new QRadioButton(QStringLiteral("Show all devices"), FPlDevices);
    FAllDevices->setObjectName(QStringLiteral("rbAlDevices"));
    for (QRadioButton *b : {FOnlyConnected, FAllDevices}) {
        SetTextColor(*b, Qt::white);
        choice->addWidget(b);
    }
    connect(FOnlyConnected, &QRadioButton::clicked, this, [this] { ShowDeviceList(true); });
    connect(FAllDevices, &QRadioButton::clicked, this, [this] { ShowDeviceList(false); });
    devices->addLayout(choice);
    FDevicesListBox = BlackList(FPlDevices, "DevicesListBox", aPictures, kDefaultRowHeight);
    FDevicesListBox->setSorted(true);
    // Any click on a device row asks for that device's live values at once; RequestDeviceDetail
    // reads the selected row itself, so the clicked index is not needed.
    connect(FDevicesListBox, &THTMListBox::itemClicked, this, [this](int) { RequestDeviceDetail(); });
    devices->addWidget(FDevicesListBox, 1);
    sides->addWidget(FPlDevices);

    FPRealTime = Panel(FPDevice, "pRealTime");
    auto *realTime = new QVBoxLayout(FPRealTime);
    realTime->setContentsMargins(0, 0, 0, 0);
    realTime->setSpacing(0);
    auto *panelParameters = Panel(FPRealTime, "PanelParameters");
    panelParameters->setFixedHeight(kParameterHeaderHeight);
    auto *parametersHeader = new QHBoxLayout(panelParameters);
    parametersHeader->setContentsMargins(0, 0, 0, 0);
    FImgRefresh = HeaderLabel(panelParameters, "imgRefresh", aPictures);
    FImgRefresh->setFixedWidth(kRefreshWidth);
    // The picture name is resolved from the label's picture container; a click on it requests the
    // selected device's values again.
    FImgRefresh->setHTMLText(QStringLiteral("<IMG src=\"REFRESH\" width=\"32\" height=\"32\">"));
    FImgRefresh->setToolTip(TDAResourceLocalizer::Text(kRefreshText));
    connect(FImgRefresh, &THTMLabel::clicked, this, [this] { RequestDeviceDetail(); });
    FHTMLParameters = HeaderLabel(panelParameters, "HTMLParameters", aPictures);
    parametersHeader->addWidget(FImgRefresh);
    parametersHeader->addWidget(FHTMLParameters, 1);
    realTime->addWidget(panelParameters);
    FParametersListBox = BlackList(FPRealTime, "ParametersListBox", aPictures, kDefaultRowHeight);
    // The tree lies over the list's viewport and follows its size (eventFilter).
    FShowParametersForm = new TShowParametersForm(FParametersListBox->viewport());
    FParametersListBox->viewport()->installEventFilter(this);
    FShowParametersForm->hide();
    realTime->addWidget(FParametersListBox, 1);
    sides->addWidget(FPRealTime, 1);
    device->addLayout(sides, 1);
    FPDevice->hide();
    body->addWidget(FPDevice, 1);

    FBrowserPanel = Panel(FBody, "BrowserPanel");
    SetPanelColors(*FBrowserPanel, Qt::black, Qt::white);
    auto *browser = new QVBoxLayout(FBrowserPanel);
    browser->setContentsMargins(0, 0, 0, 0);
    // The browser engine is heavy: only tiles that show a camera get one.
    if (s.ShowBrowser) {
        FCamera = new TCameraView(FBrowserPanel);
        browser->addWidget(FCamera);
    }
    FBrowserPanel->setVisible(s.ShowBrowser);
    body->addWidget(FBrowserPanel, 1);
    // Without a camera the body starts hidden, and ShowDevicePanel shows it; with a camera the
    // body is visible from the start.
    FBody->setVisible(s.ShowBrowser);
    aLayout.addWidget(FBody, 1);

    FResultPanel = Panel(this, "ResultPanel");
    FResultPanel->hide();
    aLayout.addWidget(FResultPanel);

    // FTimerAdt fires once, 1000 ms after each answer to a patient save, and TimerAdtTimer then
    // asks for a fresh bed list.
    FTimerAdt.setSingleShot(true);
    FTimerAdt.setInterval(kAdtDelayMs);
    connect(&FTimerAdt, &QTimer::timeout, this, &TBedFrame::TimerAdtTimer);
    // FTimerDelayRequest delays the first live-value request after a device list fills.
    // RequestDeviceDetail stops it, so a click during those 100 ms does not send the request
    // twice.
    FTimerDelayRequest.setSingleShot(true);
    FTimerDelayRequest.setInterval(kDeviceRequestDelayMs);
    connect(&FTimerDelayRequest, &QTimer::timeout, this, &TBedFrame::RequestDeviceDetail);
    // Each of the three column titles falls back to its English text when its caption number is
    // empty.
    FShowParametersForm->SetTranslations(s.Caption(125).isEmpty() ? QStringLiteral("Parameters") : s.Caption(125),
                                         s.Caption(126).isEmpty() ? QStringLiteral("Value") : s.Caption(126),
                                         s.Caption(127).isEmpty() ? QStringLiteral("Unit of Measure") : s.Caption(127));
}

// Adds the menu items in a fixed order and stores the ones PrepareMenu and SetTranslations change
// later.
void TBedFrame::BuildMenu()
{
    FMenuPatient = FMenu->addAction(QStringLiteral("Patient Information"));
    FMenuPatient->setObjectName(QStringLiteral("PatientInformation1"));
    connect(FMenuPatient, &QAction::triggered, this, [this] { PatientInformation1Click(); });
    FMenu->addSeparator();
    QAction *codeBlue = FMenu->addAction(TDAResourceLocalizer::Text(kCodeBlueText));
    codeBlue->setObjectName(QStringLiteral("mnuCodeBlue"));
    connect(codeBlue, &QAction::triggered, this, [this] { mnuCodeBlueClick(); });
    // The separator is kept as an action so PrepareMenu can hide it together with the external
    // application item.
    FMenuN2 = FMenu->addSeparator();
    FMenuN2->setObjectName(QStringLiteral("N2"));
    FMenuExternal = FMenu->addAction(QStringLiteral("Open %s"));
    FMenuExternal->setObjectName(QStringLiteral("mnuOpenExternaApplication"));
    // The unformatted caption is saved before PrepareMenu replaces the item's text, so MenuLook
    // always starts from the template (or from its translation set in SetTranslations).
    FExternalCaption = FMenuExternal->text();
    connect(FMenuExternal, &QAction::triggered, this, [this] { OpenExternalApplication(); });
    PrepareMenu();
}

// Builds the patient editor as a hidden overlay of the whole tile, laid out on a grid: bed row,
// three line edits, notes, error line, buttons. Bed ID and device ID sit in hidden labels.
// PatientInformation1Click fills it and shows it.
void TBedFrame::BuildPatientEditor()
{
    FPnAdt = Panel(this, "pnAdt");
    QPalette editor = FPnAdt->palette();
    editor.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    editor.setColor(QPalette::WindowText, Qt::white);
    FPnAdt->setPalette(editor);
    // Without auto-fill the dark palette would not paint, and the alarm rows under the overlay
    // would show through.
    FPnAdt->setAutoFillBackground(true);
    auto *grid = new QGridLayout(FPnAdt);
    FAdtBedCaption = new QLabel(QStringLiteral("Bed"), FPnAdt);
    FAdtBed = new QLabel(FPnAdt);
    FAdtBed->setObjectName(QStringLiteral("eAdtBed"));
    FAdtBedId = new QLabel(FPnAdt);
    FAdtBedId->setObjectName(QStringLiteral("eAdtBedId"));
    FAdtBedId->hide();
    FAdtDeviceId = new QLabel(FPnAdt);
    FAdtDeviceId->setObjectName(QStringLiteral("eAdtDeviceId"));
    FAdtDeviceId->hide();
    grid->addWidget(FAdtBedCaption, 0, 0);
    grid->addWidget(FAdtBed, 0, 1);

    // Creates a caption and a line edit on one grid row and returns the caption, so
    // SetTranslations can rename it later through FAdtCaptions.
    const auto field = [&](QLineEdit *&aEdit, const char *aName, const QString &aCaption, int aRow) {
        auto *caption = new QLabel(aCaption, FPnAdt);
        aEdit = new QLineEdit(FPnAdt);
        aEdit->setObjectName(QString::fromLatin1(aName));
        grid->addWidget(caption, aRow, 0);
        grid->addWidget(aEdit, aRow, 1);
        return caption;
    };
    // FAdtCaptions order is patient ID, last name, first name, notes; SetTranslations relies on
    // these indices.
    FAdtCaptions[0] = field(FAdtPatientID, "eAdtPatientID", QStringLiteral("Patient ID"), 1);
    FAdtCaptions[1] = field(FAdtLastName, "eAdtLastName", QStringLiteral("Last name"), 2);
    FAdtCaptions[2] = field(FAdtFirstName, "eAdtFirstName", QStringLiteral("First name"), 3);
    FAdtCaptions[3] = new QLabel(QStringLiteral("Notes"), FPnAdt);
    FAdtNotes = new QPlainTextEdit(FPnAdt);
    FAdtNotes->setObjectName(QStringLiteral("eAdtNotes"));
    FAdtNotes->setTabChangesFocus(true);
    FAdtNotes->setMaximumHeight(80);
    // Line breaks are dropped and the text cut at the server's limit as typed or pasted.
    connect(FAdtNotes, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = FAdtNotes->toPlainText();
        const QString limited = LimitNotes(text);
        if (limited != text) {
            // Blocking signals keeps setPlainText from running this handler again. The cursor is
            // moved to the end because setPlainText puts it back at the start.
            const QSignalBlocker block(FAdtNotes);
            FAdtNotes->setPlainText(limited);
            FAdtNotes->moveCursor(QTextCursor::End);
        }
    });
    grid->addWidget(FAdtCaptions[3], 4, 0);
    grid->addWidget(FAdtNotes, 4, 1);
    FAdtError = new QLabel(FPnAdt);
    FAdtError->setObjectName(QStringLiteral("AdtError"));
    SetTextColor(*FAdtError, QColor(0xff, 0x50, 0x50));
    QFont bold = FAdtError->font();
    bold.setBold(true);
    FAdtError->setFont(bold);
    FAdtError->setWordWrap(true);
    grid->addWidget(FAdtError, 5, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](QPushButton *&aButton, const char *aName, const QString &aCaption) {
        aButton = new QPushButton(aCaption, FPnAdt);
        aButton->setObjectName(QString::fromLatin1(aName));
        buttons->addWidget(aButton);
    };
    button(FBtnConfirm, "btnConfirm", QStringLiteral("Save"));
    button(FBtnCancel, "btnCancel", QStringLiteral("Cancel"));
    button(FBtnDischarge, "btnDischarge", QStringLiteral("Discharge"));
    connect(FBtnConfirm, &QPushButton::clicked, this, &TBedFrame::btnConfirmClick);
    connect(FBtnCancel, &QPushButton::clicked, this, &TBedFrame::btnCancelClick);
    connect(FBtnDischarge, &QPushButton::clicked, this, &TBedFrame::btnDischargeClick);
    grid->addLayout(buttons, 6, 0, 1, 2);
    // The stretch on the empty row below the buttons keeps the fields packed at the top of the
    // tall overlay.
    grid->setRowStretch(7, 1);
    setTabOrder(FAdtPatientID, FAdtLastName);
    setTabOrder(FAdtLastName, FAdtFirstName);
    setTabOrder(FAdtFirstName, FAdtNotes);
    FPnAdt->hide();
}

// Replaces built-in English captions with the configured ones, one caption number per widget; an
// empty caption keeps the current text.
void TBedFrame::SetTranslations()
{
    const TTileSettings &s = FServices.Settings;
    const auto apply = [&](int aNumber, const std::function<void(const QString &)> &aSet) {
        const QString text = s.Caption(aNumber);
        if (!text.isEmpty())
            aSet(text);
    };
    apply(32, [this](const QString &t) { FOnlyConnected->setText(t); });
    apply(33, [this](const QString &t) { FAllDevices->setText(t); });
    apply(34, [this](const QString &t) { FAdtCaptions[2]->setText(t); });
    apply(35, [this](const QString &t) { FAdtCaptions[1]->setText(t); });
    apply(36, [this](const QString &t) { FAdtCaptions[0]->setText(t); });
    apply(37, [this](const QString &t) { FAdtBedCaption->setText(t); });
    apply(38, [this](const QString &t) { FAdtCaptions[3]->setText(t); });
    apply(1, [this](const QString &t) { FBtnConfirm->setText(t); });
    apply(5, [this](const QString &t) { FBtnDischarge->setText(t); });
    apply(3, [this](const QString &t) { FBtnCancel->setText(t); });
    apply(39, [this](const QString &t) { FMenuPatient->setText(t); });
    apply(11, [this](const QString &t) { FImgRefresh->setToolTip(t); });
    apply(41, [this](const QString &t) { FExternalCaption = t; });
    // Runs last because caption 41 may have changed FExternalCaption, which the menu item's text
    // is built from.
    PrepareMenu();
}

// ---------------------------------------------------------------- menu

void TBedFrame::PrepareMenu()
{
    // MenuLook decides from the external application setting and the saved caption template
    // whether the item and its separator show, and with what text.
    const TMenuLook look = MenuLook(FServices.Settings.ExternalApplication, FExternalCaption);
    FMenuN2->setVisible(look.ExternalVisible);
    FMenuExternal->setVisible(look.ExternalVisible);
    FMenuExternal->setText(look.ExternalCaption);
}

void TBedFrame::OpenExternalApplication()
{
    // Only the setting value 1 opens anything; every other value returns before any address is
    // built.
    if (FServices.Settings.ExternalApplication != 1)
        return;
    const QUrl url = ExternalApplicationUrl(FServices.Settings.ExternalApplicationUrl, FState.DeviceID());
    // An invalid address is never passed to a handler. The OpenUrl service is used when given, so
    // tests avoid the system handler.
    const bool opened = url.isValid() && (FServices.OpenUrl ? FServices.OpenUrl(url) : QDesktopServices::openUrl(url));
    if (!opened) {
        const QString failure = FServices.Settings.Caption(141).isEmpty()
                                    ? QStringLiteral("Cannot open External Application")
                                    : FServices.Settings.Caption(141);
        // For a valid address that failed to open, the message shows the address. For an invalid
        // one, it shows a localized text followed by the raw configured address.
        const QString reason =
            url.isValid() ? url.toString()
                          : TDAResourceLocalizer::Text(kInvalidAddressText) + FServices.Settings.ExternalApplicationUrl;
        LogError(failure + QStringLiteral(" ") + reason);
        QMessageBox::warning(this, QString(), failure + QStringLiteral(" ") + reason);
    }
}

// The bed label's hint names the device the external application opens.
static void UpdateBedHint(QLabel *aLabel, int aExternalApplication, const QString &aDeviceId)
{
    // Any nonzero setting shows the hint, including values OpenExternalApplication does not act
    // on.
    aLabel->setToolTip(aExternalApplication != 0 ? QStringLiteral("Vitrac BedID:%1").arg(aDeviceId) : QString());
}

// ---------------------------------------------------------------- patient editor

void TBedFrame::PatientInformation1Click()
{
    // The new generation makes any save still in flight unable to touch this editing session's
    // buttons, error line or visibility.
    ++FEditGeneration;
    FAdtBedId->setText(FState.BedID());
    FAdtBed->setText(FState.BedName());
    UpdateBedHint(FAdtBed, FServices.Settings.ExternalApplication, FState.DeviceID());
    FAdtFirstName->setText(FState.PatientName());
    FAdtLastName->setText(FState.PatientLastName());
    FAdtPatientID->setText(FState.PatientID());
    FAdtNotes->setPlainText(FState.PatientNotes());
    FAdtDeviceId->setText(FState.DeviceID());
    FAdtError->clear();
    for (QPushButton *b : {FBtnConfirm, FBtnDischarge})
        b->setEnabled(true);
    // Covering the tile's whole rect and raising the panel puts the editor over the header and
    // alarm rows.
    FPnAdt->setGeometry(rect());
    FPnAdt->raise();
    FPnAdt->show();
    FAdtPatientID->setFocus();
}

void TBedFrame::ShowEditorError(const QString &aText)
{
    FAdtError->setText(aText);
}

// Checks the four fields with PatientEditError. On an error the editor stays open with the message
// and nothing is sent.
void TBedFrame::btnConfirmClick()
{
    const TPatientEdit edit{
        FAdtPatientID->text(), FAdtLastName->text(), FAdtFirstName->text(), FAdtNotes->toPlainText()};
    const QString error = PatientEditError(edit, FServices.Settings);
    if (!error.isEmpty()) {
        ShowEditorError(error);
        return;
    }
    SendPatient(edit, QStringLiteral("Patient Info"));
}

void TBedFrame::btnDischargeClick()
{
    const QString question = FServices.Settings.Caption(142).isEmpty() ? QStringLiteral("Confirm Patient Discharge")
                                                                       : FServices.Settings.Caption(142);
    if (!AskYesNo(question))
        return;
    // A discharge sends the patient info request with all four fields empty.
    SendPatient({}, QStringLiteral("Patient Discharge"));
}

bool TBedFrame::AskYesNo(const QString &aQuestion)
{
    // The Confirm service, when given, replaces the modal message box, so tests can answer without
    // a dialog.
    return FServices.Confirm ? FServices.Confirm(aQuestion)
                             : QMessageBox::question(this, QString(), aQuestion, QMessageBox::Yes | QMessageBox::No) ==
                                   QMessageBox::Yes;
}

// Posts a nurse request carrying the patient fields in its headers and a 3000 ms timeout. The
// answer comes through the callback, which can run after the tile is gone or after another edit
// began.
void TBedFrame::SendPatient(const TPatientEdit &aEdit, const QString &aLogText)
{
    const TTileSettings &s = FServices.Settings;
    TOutgoingRequest request;
    request.Topic = s.EchoQueue;
    request.Body = s.EchoMessage;
    request.TimeoutMs = 3000;
    request.LogSource = QStringLiteral("Bed");
    request.LogText = aLogText;
    request.Kind = TRequestKind::Nurse;
    request.Headers = TStompHeadersFactory::PatientInfoRequest(
        FState.BedName(), s.PIN(), aEdit.FirstName, aEdit.LastName, aEdit.PatientID, aEdit.Notes, s.Caption(65));
    // The editor stays open, buttons off, until the request has left: a
    // failure keeps the nurse's values with the reason shown.
    for (QPushButton *b : {FBtnConfirm, FBtnDischarge})
        b->setEnabled(false);
    FAdtError->clear();
    // Captured by value and compared in the callback: if the nurse cancelled or reopened the
    // editor meanwhile, the generations differ and the answer leaves the editor alone.
    const quint64 generation = FEditGeneration;
    QPointer<TBedFrame> self(this);
    FServices.Poster.Post(std::move(request), [self, generation](const StompFramePtr &, const QString &aError) {
        // QPointer becomes null when the tile is destroyed, so a late answer is dropped instead of
        // touching freed widgets.
        if (!self)
            return;
        // Each answer, even a failed or outdated one, schedules a bed list request 1000 ms later.
        self->FTimerAdt.start();
        if (generation != self->FEditGeneration)
            return;
        for (QPushButton *b : {self->FBtnConfirm, self->FBtnDischarge})
            b->setEnabled(true);
        if (!aError.isEmpty()) {
            self->DebugLog(QStringLiteral("Patient Information error ") + aError);
            self->ShowEditorError(TDAResourceLocalizer::Text(kNotSentText) + aError);
            return;
        }
        // Only a successful answer for the current session closes the editor; a failure leaves it
        // open with the values typed.
        self->FPnAdt->hide();
    });
}

void TBedFrame::btnCancelClick()
{
    // Bumping the generation makes the answer to a save still in flight leave the editor alone.
    ++FEditGeneration;
    FPnAdt->hide();
}

void TBedFrame::TimerAdtTimer()
{
    // Stopping is a no-op for a single-shot timeout, but it also cancels a pending run when the
    // method is called directly.
    FTimerAdt.stop();
    TOutgoingRequest request;
    request.Topic = FServices.Settings.EchoQueue;
    request.Body = FServices.Settings.EchoMessage;
    const TTileSettings &settings = FServices.Settings;
    // Asks for the department's bed list again, so the saved or discharged patient data comes back
    // through the normal bed list path.
    request.Headers = TStompHeadersFactory::NewBedListRequest(
        settings.Department(), false, {settings.CVMobileActive, settings.FilterDepartment});
    request.LogSource = QStringLiteral("Bed");
    request.LogText = QStringLiteral("NewBedListRequest");
    FServices.Poster.Post(std::move(request));
}

// ---------------------------------------------------------------- devices

void TBedFrame::ShowDevicePanel()
{
    // Gives the alarm list a fixed height and shows the body and device list. With a camera it
    // fixes the body height; without one it fixes the device list width, capping settings above
    // 1000: 1200 becomes 900, 800 stays 800, 0 fixes nothing.
    const TTileSettings &s = FServices.Settings;
    // Relies on the tile's root layout being the vertical layout the alarm list was added to; a
    // stretch of 0 stops the list from taking the space the device panel needs.
    auto *root = static_cast<QVBoxLayout *>(layout());
    root->setStretchFactor(FAlarmsListBox, 0);
    // A DeviceAlarmHeight of zero or less falls back to 180 pixels.
    FAlarmsListBox->setFixedHeight(s.DeviceAlarmHeight > 0 ? s.DeviceAlarmHeight : 180);
    FBody->show();
    if (FBrowserPanel->isVisible() || s.ShowBrowser) {
        if (s.DeviceHeight > 0)
            FBody->setFixedHeight(s.DeviceHeight);
    } else {
        const int width = s.DeviceAlarmListWidth > 1000 ? 900 : s.DeviceAlarmListWidth;
        if (width > 0)
            FPlDevices->setFixedWidth(width);
    }
    FPDevice->show();
    FPlDevices->show();
}

// setFixedHeight and setFixedWidth set both the minimum and maximum, so both are reset here;
// otherwise the grid layout would keep the device-panel sizes.
void TBedFrame::HideDevicePanel()
{
    FPDevice->hide();
    FBody->setVisible(FServices.Settings.ShowBrowser);
    FBody->setMinimumHeight(0);
    FBody->setMaximumHeight(QWIDGETSIZE_MAX);
    FPlDevices->setMinimumWidth(0);
    FPlDevices->setMaximumWidth(QWIDGETSIZE_MAX);
    FAlarmsListBox->setMinimumHeight(0);
    FAlarmsListBox->setMaximumHeight(QWIDGETSIZE_MAX);
    static_cast<QVBoxLayout *>(layout())->setStretchFactor(FAlarmsListBox, 1);
}

void TBedFrame::ShowNoDevice()
{
    ShowDevicePanel();
    FPRealTime->hide();
    FDevicesListBox->hide();
    // Copies the template before replace, which changes the string in place, so the stored setting
    // keeps its %TITLE% marker. The text and bed name are escaped before insertion into markup.
    FHTMLDevices->setHTMLText(QString(FServices.Settings.DeviceHeaderHtml)
                                  .replace(QStringLiteral("%TITLE%"),
                                           MarkupEscape(TDAResourceLocalizer::Text(kNoDeviceForText) + BedName())));
}

QString TBedFrame::SelectedDeviceId() const
{
    // ItemIndex is negative with no selection, and a row without a stored device gives null; both
    // give an empty ID.
    const int row = FDevicesListBox->ItemIndex();
    const auto *device = row >= 0 ? FDevicesListBox->object<TDeviceInfo>(row) : nullptr;
    return device ? device->Id() : QString();
}

void TBedFrame::OnStompDeviceList(const TStompDeviceListMessage &aStompDeviceIdMessage, bool aReload)
{
    // With aReload false the record is fresh from the server: the header is reset, a full copy is
    // stored for ShowDeviceList, and the shown devices are filtered by the radio choice. With
    // aReload true the record was already filtered by ShowDeviceList and is shown as given.
    const TStompDeviceListMessage *shown = &aStompDeviceIdMessage;
    TStompDeviceListMessage filtered;
    if (!aReload) {
        FHTMLDevices->setHTMLText(ShowDeviceHeader(FServices.Settings,
                                                   FServices.Settings.Caption(162).isEmpty()
                                                       ? QStringLiteral("Connected Devices")
                                                       : FServices.Settings.Caption(162)));
        FStompDeviceIdMessage = std::make_unique<TStompDeviceListMessage>(aStompDeviceIdMessage);
        filtered.SetBedID(aStompDeviceIdMessage.BedID());
        filtered.SetBedName(aStompDeviceIdMessage.BedName());
        for (const TDeviceInfo &d : aStompDeviceIdMessage.DeviceList())
            if (!FOnlyConnected->isChecked() || d.Status() == 100)
                filtered.DeviceList().push_back(d);
        shown = &filtered;
    }
    // A list for another bed is not shown.
    if (shown->BedID() != FState.BedID())
        return;
    if (FPDevice->isHidden())
        ShowDevicePanel();
    FDevicesListBox->clear();
    for (const TDeviceInfo &device : DevicesToShow(shown->DeviceList(), false))
        FDevicesListBox->addItem(DeviceRowHtml(FServices.Settings, FCommon, device),
                                 std::make_unique<TDeviceInfo>(device));
    DebugLog(QStringLiteral("StompDeviceList"));
    if (FDevicesListBox->count() > 0) {
        // Selects the first row and lets the 100 ms timer ask for its values. An empty list keeps
        // the selection unset, and nothing is requested.
        FDevicesListBox->setItemIndex(0);
        FTimerDelayRequest.start();
    }
}

void TBedFrame::ShowDeviceList(bool aOnlyConnected)
{
    (aOnlyConnected ? FOnlyConnected : FAllDevices)->setChecked(true);
    FShowParametersForm->hide();
    // Caption 162 titles the connected-only view and 161 the full list, each with an English
    // fallback.
    const int title = aOnlyConnected ? 162 : 161;
    const QString caption = FServices.Settings.Caption(title);
    FHTMLDevices->setHTMLText(ShowDeviceHeader(
        FServices.Settings,
        !caption.isEmpty() ? caption
                           : (aOnlyConnected ? QStringLiteral("Connected Devices") : QStringLiteral("Devices list"))));
    // Filters the stored server list into a copy and shows it with aReload true, so the stored
    // full list is not replaced. With no stored list the copy has no devices.
    TStompDeviceListMessage copy;
    if (FStompDeviceIdMessage) {
        copy.SetBedID(FStompDeviceIdMessage->BedID());
        copy.SetBedName(FStompDeviceIdMessage->BedName());
        for (const TDeviceInfo &d : FStompDeviceIdMessage->DeviceList())
            if (!aOnlyConnected || d.Status() == 100)
                copy.DeviceList().push_back(d);
    }
    OnStompDeviceList(copy, true);
}

void TBedFrame::RequestDeviceDetail()
{
    // Stops the delay timer first, so a click or a refresh before it fires does not lead to a
    // second request.
    FTimerDelayRequest.stop();
    try {
        // Old values are cleared before anything else, so the panel never shows one device's
        // values under another's selection, even when nothing is selected.
        FHTMLParameters->setHTMLText(QString());
        FParametersListBox->clear();
        const int row = FDevicesListBox->ItemIndex();
        const auto *selected = row >= 0 ? FDevicesListBox->object<TDeviceInfo>(row) : nullptr;
        if (!selected)
            return;
        const TTileSettings &s = FServices.Settings;
        DebugLog(QStringLiteral("RealTime ") + s.DeviceDetailQueue + s.PIN());
        TOutgoingRequest request;
        request.Topic = s.EchoQueue;
        // The answer is expected on the device detail queue with the PIN appended; the callback
        // passes only the queue name without the PIN to ParseReply.
        request.ReplyTopic = s.DeviceDetailQueue + s.PIN();
        request.Body = s.EchoMessage;
        request.Headers =
            TStompHeadersFactory::NewDeviceRealtime(FState.BedID(), selected->Id(), s.PIN(), selected->Pump_Number());
        request.LogSource = objectName();
        request.LogText = QStringLiteral("ParseMessageRealTime ") + s.DeviceDetailQueue;
        request.Kind = TRequestKind::Nurse;
        request.OwnWorker = true; // waits up to 3 s for the values
        QPointer<TBedFrame> self(this);
        const QString queue = s.DeviceDetailQueue;
        // QPointer drops answers that arrive after the tile is destroyed. Errors are only traced.
        // A reply reaches the parser only when one came and a ParseReply service was given.
        FServices.Poster.Post(std::move(request), [self, queue](const StompFramePtr &aReply, const QString &aError) {
            if (!self)
                return;
            if (!aError.isEmpty()) {
                self->DebugLog(QStringLiteral("RealTime error ") + aError);
                return;
            }
            if (aReply && self->FServices.ParseReply)
                self->FServices.ParseReply(aReply, queue);
        });
    } catch (const std::exception &e) {
        LogError(objectName() + QStringLiteral(" RequestDeviceDetail ") + QString::fromLocal8Bit(e.what()));
    }
}

void TBedFrame::OnStompRealTime(std::unique_ptr<TStompDeviceRealTime> aStompRealTime)
{
    // Values are shown only when they match the bed and the device currently selected; values for
    // a device no longer selected are dropped.
    if (!aStompRealTime)
        return;
    const int row = FDevicesListBox->ItemIndex();
    const auto *selected = row >= 0 ? FDevicesListBox->object<TDeviceInfo>(row) : nullptr;
    if (!selected || !RealTimeIsForSelection(
                         aStompRealTime->BedID(), aStompRealTime->DeviceInfo().Id(), FState.BedID(), selected->Id()))
        return;
    FPRealTime->show();
    // The device name is added only for a device with a pump number, with a leading space.
    // Otherwise the name part is empty.
    const QString name = selected->Pump_Number().isEmpty() ? QString() : QStringLiteral(" ") + selected->Name();
    FHTMLParameters->setHTMLText(FCommon.DevicePrintable(FServices.Settings.ParameterHeaderHtml,
                                                         MarkupEscape(name),
                                                         MarkupEscape(aStompRealTime->BedName()),
                                                         MarkupEscape(aStompRealTime->Time()),
                                                         aStompRealTime->DeviceInfo().Status(),
                                                         false));
    FParametersListBox->clear();
    // Values that RealTimeUsesTree rejects go into the flat list, one markup row each. Otherwise
    // the tree overlay is sized to the viewport, raised over the list and filled from the
    // per-device parameters.
    if (!RealTimeUsesTree(aStompRealTime->ParameterValues())) {
        FShowParametersForm->hide();
        for (const TParameterValue &v : aStompRealTime->ParameterValues())
            FParametersListBox->addItem(ParameterRowHtml(FServices.Settings, v.Name(), v.Value()));
    } else {
        FShowParametersForm->setGeometry(FParametersListBox->viewport()->rect());
        FShowParametersForm->show();
        FShowParametersForm->raise();
        FShowParametersForm->FillParametersView(aStompRealTime->ParameterDevices());
    }
    DebugLog(QStringLiteral("StopRealTime ") + FState.BedName());
}

// ---------------------------------------------------------------- camera

void TBedFrame::LoadCamera(const QString &aAddress)
{
    // Tiles built without ShowBrowser have no camera view, so loading does nothing.
    if (!FCamera)
        return;
    // The tooltip keeps the address, and ReloadCamera reads it back from there.
    FCamera->setToolTip(aAddress);
    FCamera->Navigate(aAddress);
}

void TBedFrame::ReloadCamera()
{
    // Reloads only when a camera exists and its panel is visible.
    if (FCamera && FBrowserPanel->isVisible())
        FCamera->Navigate(FCamera->toolTip());
}
