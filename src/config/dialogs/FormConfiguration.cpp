/*
 * The configuration dialog. Its four tab pages are built once, reloaded from TConfiguration each
 * time the dialog is shown, and saved through CopyIntoConfiguration, the bed positions and the INI
 * file, followed by a restart. All questions and notices go through IDialogAnswers, and the bed
 * list comes through IBedListSource. The flags fSaved, fSaveRequest and fClosing tie btnSaveClick,
 * Restart and reject together, so that closing asks once about saving and a finished save is not
 * asked about again. The advanced page edits the raw text of the INI and default files.
 */
#include "config/dialogs/FormConfiguration.h"

#include "config/RestartService.h"
#include "config/dialogs/BedGridView.h"
#include "config/dialogs/BedPanel.h"
#include "config/dialogs/DialogTexts.h"
#include "config/dialogs/EscalationBox.h"
#include "config/dialogs/FormConfigurationParts.h"
#include "config/dialogs/IniReplace.h"
#include "config/dialogs/TlsSettingsBox.h"
#include "config/uConfiguration.h"
#include "failover/BrokerList.h"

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
constexpr int kInvalidIpAddressText = 145;
constexpr int kRestartAfterUpdateText = 151;
constexpr int kSavedText = 200;
constexpr int kSaveBeforeExitText = 217;
constexpr int kSaveAndRestartText = 218;
} // namespace

// The pages are built before any texts exist; SetTranslations in FormShow fills the captions, so
// the tabs start with empty titles.
TFormConfiguration::TFormConfiguration(TConfiguration &conf, IRestartService &restart, IDialogAnswers &answers,
                                       IBedListSource &beds, QWidget *parent)
    : QDialog(parent), fConf(conf), fRestart(restart), fAnswers(answers), fBeds(beds)
{
    setObjectName(QStringLiteral("FormConfiguration"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    pages = Named(new QTabWidget(this), "pages");
    tabMain = BuildMainPage();
    tabBeds = BuildBedsPage();
    tabLayout = BuildLayoutPage();
    tabAdvanced = BuildAdvancedPage();
    pages->addTab(tabMain, QString());
    pages->addTab(tabBeds, QString());
    pages->addTab(tabLayout, QString());
    pages->addTab(tabAdvanced, QString());

    btnSave = Named(new QPushButton(this), "btnSave");
    btnExit = Named(new QPushButton(this), "btnExit");
    // Without auto default, Enter in an edit field does not press Save.
    btnSave->setAutoDefault(false);
    btnExit->setAutoDefault(false);
    fCaptioned.insert(fCaptioned.end(), {{1, btnSave}, {2, btnExit}});
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(bottom);

    connect(btnSave, &QPushButton::clicked, this, &TFormConfiguration::btnSaveClick);
    // Exit goes through the overridden reject, which asks about saving first.
    connect(btnExit, &QPushButton::clicked, this, &TFormConfiguration::reject);
    // The shortcuts show or hide the restricted pages. FormShow resets them to SysAdmin on every
    // show.
    connect(new QShortcut(QKeySequence(ShowPagesKey), this), &QShortcut::activated, this, [this] {
        SetPagesVisible(true);
    });
    connect(new QShortcut(QKeySequence(HidePagesKey), this), &QShortcut::activated, this, [this] {
        SetPagesVisible(false);
    });
    resize(1280, 800);
}

TFormConfiguration::~TFormConfiguration() = default;

bool TFormConfiguration::Execute(TConfiguration &conf, IRestartService &restart, IBedListSource &beds, bool sysAdmin,
                                 QWidget *parent, std::function<void()> onSaved)
{
    // A null parent puts the boxes over the active modal widget, which is this dialog while exec
    // runs.
    TMessageBoxAnswers answers(nullptr);
    TFormConfiguration dialog(conf, restart, answers, beds, parent);
    dialog.SysAdmin = sysAdmin;
    dialog.OnSaved = std::move(onSaved);
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
    // True only after btnSaveClick or the raw INI save got as far as a restart.
    return dialog.fSaveRequest;
}

void TFormConfiguration::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Only the dialog's own show reloads, so restoring the window keeps the user's
    // edits.
    if (!event->spontaneous())
        FormShow();
}

void TFormConfiguration::FormShow()
{
    SetTranslations();
    SetPagesVisible(SysAdmin);
    fConf.DefaultsInstalled = false;
    pages->setCurrentIndex(MainPage);
    // The flags are reset so that a dialog shown again starts with no save done and no close in
    // progress.
    fSaved = false;
    fSaveRequest = false;
    fClosing = false;
    // The raw save buttons stay disabled until their Read counterparts have put text into the
    // editor.
    btnSaveConfiguration->setEnabled(false);
    btnSaveLayoutDefault->setEnabled(false);
    // Reading the default is offered only when a default file is named and exists.
    btnReadLayoutDefault->setEnabled(!fConf.Folders().fDefFileName.isEmpty() &&
                                     QFile::exists(fConf.Folders().fDefFileName));
    const QString tags = fConf.Folders().fDirExe + QStringLiteral("def/Halvora.tags");
    memoTags->setPlainText(QFile::exists(tags) ? ReadFileText(tags) : QString());
    LoadElements();
}

void TFormConfiguration::LoadElements()
{
    // fColumnSetting must be set before LoadBeds, because LoadGrid sizes the grid from it.
    fColumnSetting = fConf.Layout().fColumnForBed;
    boxTls->Load(fConf);
    LoadBeds();
    cbLayout->clear();
    cbLayout->addItems(fConf.Setting().fFormatLayoutTitle.split(QLatin1Char(';')));
    for (int i = 0; i < cbLayout->count(); ++i)
        if (cbLayout->itemText(i).contains(fConf.Setting().fFormatLayout)) {
            cbLayout->setCurrentIndex(i);
            break;
        }
    lblLayoutName->setText(cbLayout->currentText());
    // A privacy choice or a monitor the dialog cannot offer shows, and is
    // saved, as the first privacy choice and the last monitor.
    TDialogValues values = ValuesFromConfiguration(fConf);
    // Example: a stored privacy value of 5 with only 3 choices shows and saves as 0.
    if (values.showPatient >= cbPrivacy->count())
        values.showPatient = 0;
    // Example: monitor 3 with 2 screens becomes 2, and a screen count of 0 still gives 1.
    if (fConf.Layout().fMonitor > fConf.Screen().MonitorCount())
        values.monitor = QString::number(std::max(1, fConf.Screen().MonitorCount()));
    FillElements(values);
    // Volume and remove-mute can be changed only when sound is set up; otherwise the notice
    // explains why.
    cbVolume->setEnabled(fConf.SoundSetting());
    chkRemoveMute->setEnabled(fConf.SoundSetting());
    lblSoundNotice->setVisible(!fConf.SoundSetting());
}

void TFormConfiguration::LoadBeds()
{
    // The INI stays open only while the lambda reads each section, named "row,column" and 1-based.
    fConf.OpenIniFile();
    const TGridLoad load = LoadGrid(fColumnSetting, [this](int row, int column) {
        return fConf.IniFile()->ReadString(
            QString::number(row) + QLatin1Char(',') + QString::number(column), QStringLiteral("BED"), QString());
    });
    fConf.CloseIniFile();
    fGrid = load.grid;
    // Old panels are removed first so a reload does not duplicate them. Every bed in the grid gets
    // a panel that starts hidden.
    RemovePanels();
    for (const QString &bed : fGrid.Beds())
        AddPanel(bed)->Assigned();
    ShowGrid();
    // The repeat notices come after ShowGrid, so the grid as loaded is already visible behind
    // them.
    for (const TRepeatedBed &r : load.repeats)
        fAnswers.Inform(dialog_texts::RepeatedOnOpen(r));
}

void TFormConfiguration::FillElements(const TDialogValues &v)
{
    edIpAddress->setText(v.ipAddress);
    edPin->setText(v.pin);
    edWard->setText(v.ward);
    cbExternalApplication->setCurrentIndex(v.externalApplication);
    edPsw->setText(v.psw);
    edPswNurse->setText(v.pswNurse);
    // Text values are parsed with the same defaults that CopyIntoConfiguration uses.
    edDebug->setValue(NumberOr(v.debug, 0));
    cbLanguage->setCurrentIndex(v.language);
    chkBorderIcons->setChecked(v.borderIcons);
    edMonitor->setValue(NumberOr(v.monitor, 1));
    chkShowMultipleMonitor->setChecked(v.showMultipleMonitor);
    edMaxAlarms->setValue(NumberOr(v.maxAlarmsPerBed, 10));
    edTimerSoundOff->setValue(NumberOr(v.timerSoundOff, 300));
    boxEscalation->SetValues(v.escalation);
    chkShowBedStatus->setChecked(v.showBedStatus);
    chkShowAlarmLoad->setChecked(v.showAlarmLoad);
    cbPrivacy->setCurrentIndex(v.showPatient);
    chkSoundActive->setChecked(v.soundActive);
    edSoundPeriodOff->setText(v.soundPeriodOff);
    cbVolume->setCurrentIndex(v.volumeSound);
    chkRemoveMute->setChecked(v.removeMute);
    edAlarmHtml->setText(v.alarmHtml);
    edBedHtml->setText(v.bedHtml);
    edBedAlarmHtml->setText(v.bedAlarmHtml);
    edDeviceHtml->setText(v.deviceHtml);
    edParameterHtml->setText(v.parameterHtml);
    edBedListHtml->setText(v.bedListHtml);
    // The scroll box and see-all-beds values have no element; they pass through these fields
    // unchanged to CollectValues.
    fShowScrollBox = v.showScrollBox;
    fSeeAllBeds = v.seeAllBeds;
}

TDialogValues TFormConfiguration::CollectValues() const
{
    TDialogValues v;
    v.ipAddress = edIpAddress->text();
    v.pin = edPin->text();
    v.ward = edWard->text();
    v.externalApplication = cbExternalApplication->currentIndex();
    v.psw = edPsw->text();
    v.pswNurse = edPswNurse->text();
    v.debug = edDebug->text();
    v.language = cbLanguage->currentIndex();
    v.borderIcons = chkBorderIcons->isChecked();
    v.monitor = edMonitor->text();
    v.showMultipleMonitor = chkShowMultipleMonitor->isChecked();
    v.maxAlarmsPerBed = edMaxAlarms->text();
    v.timerSoundOff = edTimerSoundOff->text();
    v.escalation = boxEscalation->Values();
    v.showBedStatus = chkShowBedStatus->isChecked();
    v.showAlarmLoad = chkShowAlarmLoad->isChecked();
    v.showPatient = cbPrivacy->currentIndex();
    v.soundActive = chkSoundActive->isChecked();
    v.soundPeriodOff = edSoundPeriodOff->text();
    v.volumeSound = cbVolume->currentIndex();
    v.removeMute = chkRemoveMute->isChecked();
    v.layoutEntry = cbLayout->currentText();
    v.alarmHtml = edAlarmHtml->text();
    v.bedHtml = edBedHtml->text();
    v.bedAlarmHtml = edBedAlarmHtml->text();
    v.deviceHtml = edDeviceHtml->text();
    v.parameterHtml = edParameterHtml->text();
    v.bedListHtml = edBedListHtml->text();
    // The column setting comes from fColumnSetting and not from an element.
    v.columnForBed = QString::number(fColumnSetting);
    v.showScrollBox = fShowScrollBox;
    v.seeAllBeds = fSeeAllBeds;
    return v;
}

// --- save and close -----------------------------------------------------------------

void TFormConfiguration::btnSaveClick()
{
    // Each broker of the list is checked; a name is not resolved here (the
    // station tries the next broker when one cannot be reached).
    const QString rejected = FirstRejectedBroker(edIpAddress->text());
    // The notice names the first rejected broker, focus goes back to the address field, and
    // nothing is saved.
    if (!rejected.isEmpty()) {
        fAnswers.Inform(Text(kInvalidIpAddressText) + QStringLiteral(": ") + rejected);
        edIpAddress->setFocus();
        return;
    }
    // The station's name fills the "%s" of the save-and-restart question.
    if (!fAnswers.Confirm(dialog_texts::FillS(Text(kSaveAndRestartText), {QStringLiteral("Halvora")})))
        return;
    // An empty grid needs a second Yes before it is saved.
    const bool emptyGrid = fGrid.Beds().isEmpty();
    if (emptyGrid && !fAnswers.Confirm(dialog_texts::EmptyGridQuestion()))
        return;
    TDialogValues values = CollectValues();
    // The comparison uses the configured address before CopyIntoConfiguration overwrites it. The
    // fields then show the ward and PIN that will be saved.
    ForgetWardForNewServer(values, fConf.Corvane().fIpAddress);
    edPin->setText(values.pin);
    edWard->setText(values.ward);
    // The bed positions are written before the save flags are set and the values are copied.
    UpdateBedsList(false, emptyGrid);
    // The flags are set before the file writes; the catch below resets them if a write throws.
    fSaved = true;
    fSaveRequest = true;
    CopyIntoConfiguration(values, fConf);
    try {
        boxTls->Save(fConf);
        fConf.SaveToFile();
    } catch (const EIniWrite &error) {
        // Restarting now would bring the station up with half the settings.
        fSaved = false;
        fSaveRequest = false;
        fAnswers.Inform(QString::fromUtf8(error.what()));
        return;
    }
    // The restart is reached only when both the TLS save and the file save succeed.
    Restart();
}

void TFormConfiguration::Restart()
{
    // fClosing is set before accept so that no later reject asks about saving. OnSaved runs after
    // the dialog has closed and before the restart request.
    fClosing = true;
    accept();
    if (OnSaved)
        OnSaved();
    fRestart.RestartHalvora(QStringLiteral("Configuration saved"), false);
}

void TFormConfiguration::reject()
{
    // The question is asked only once: fClosing is set before it, so a second close goes straight
    // through. If the answer leads to a save, Restart has already accepted the dialog, so it is
    // not rejected as well. If the user declines or the save fails, the dialog closes.
    if (!fClosing && !fSaved) {
        fClosing = true;
        if (fAnswers.Confirm(Text(kSaveBeforeExitText)))
            btnSaveClick();
        if (fSaved)
            return;
    }
    QDialog::reject();
}

// --- advanced ---------------------------------------------------------------------

void TFormConfiguration::btnReadConfigurationClick()
{
    fConf.OpenIniFile();
    fConf.CloseIniFile();
    memoIni->setPlainText(ReadFileText(fConf.Folders().fIniFileName));
    // The raw save is enabled only after the file text has been read into the editor.
    btnSaveConfiguration->setEnabled(true);
}

void TFormConfiguration::btnSaveConfigurationClick()
{
    const QString text = memoIni->toPlainText();
    // An empty editor is never written, so the file cannot be emptied from here.
    if (text.isEmpty())
        return;
    // The text is checked before writing; a problem is shown and the file is left untouched.
    if (const auto problem = RawIniProblem(text)) {
        fAnswers.Inform(*problem);
        return;
    }
    if (!ReplaceFileText(fConf.Folders().fIniFileName, text)) {
        fAnswers.Inform(dialog_texts::PositionsNotWritten(fConf.Folders().fIniFileName));
        return;
    }
    fAnswers.Inform(Text(kSavedText));
    // The dialog now shows the file, so that a later Save cannot write the
    // old values back.
    fConf.LoadFromFile(false);
    LoadElements();
    // The restart question comes after the reload. Answering No keeps the dialog open with the
    // file's values.
    if (fAnswers.Confirm(Text(kRestartAfterUpdateText))) {
        // The flags are set so that Execute reports a save and reject does not ask again.
        fSaved = true;
        fSaveRequest = true;
        Restart();
    }
}

void TFormConfiguration::btnReadLayoutDefaultClick()
{
    if (fConf.Folders().fDefFileName.isEmpty() || !QFile::exists(fConf.Folders().fDefFileName))
        return;
    try {
        fConf.OpenDefault();
    } catch (const EIniWrite &error) {
        fAnswers.Inform(QString::fromUtf8(error.what()));
        return;
    }
    // The text shown is that of the file named like the default with ".ini" added. If that file is
    // missing, nothing is shown and the default save stays disabled.
    const QString copy = fConf.Folders().fDefFileName + QStringLiteral(".ini");
    if (QFile::exists(copy)) {
        memoIni->setPlainText(ReadFileText(copy));
        btnSaveLayoutDefault->setEnabled(true);
    }
}

void TFormConfiguration::btnSaveLayoutDefaultClick()
{
    const QString text = memoIni->toPlainText();
    if (text.isEmpty())
        return;
    if (const auto problem = RawIniProblem(text)) {
        fAnswers.Inform(*problem);
        return;
    }
    // The same ".ini" file is written, and CloseDefault follows only after the write succeeds.
    if (!ReplaceFileText(fConf.Folders().fDefFileName + QStringLiteral(".ini"), text)) {
        fAnswers.Inform(dialog_texts::PositionsNotWritten(fConf.Folders().fDefFileName + QStringLiteral(".ini")));
        return;
    }
    try {
        // If CloseDefault fails, its message is shown instead of the saved notice.
        fConf.CloseDefault();
    } catch (const EIniWrite &error) {
        fAnswers.Inform(QString::fromUtf8(error.what()));
        return;
    }
    fAnswers.Inform(Text(kSavedText));
}
