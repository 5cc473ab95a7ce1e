#include "config/dialogs/FormConfiguration.h"

#include "config/dialogs/BedGridView.h"
#include "config/dialogs/BedPanel.h"
#include "config/dialogs/DialogTexts.h"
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

namespace {

constexpr int MainPage = 0;
constexpr int LayoutPage = 2;
constexpr int AdvancedPage = 3;

QString ReadFileText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QSpinBox *NumberField(const char *name, int minimum, int maximum, QWidget *parent)
{
    auto *field = new QSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setRange(minimum, maximum);
    return field;
}

template <typename W>
W *Named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TFormConfiguration::TFormConfiguration(TConfiguration &conf, IDialogAnswers &answers, IBedListSource &beds,
                                       QWidget *parent)
    : QDialog(parent)
    , fConf(conf)
    , fAnswers(answers)
    , fBeds(beds)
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
    connect(btnExit, &QPushButton::clicked, this, &TFormConfiguration::reject);
    connect(new QShortcut(QKeySequence(ShowPagesKey), this), &QShortcut::activated, this, [this] { SetPagesVisible(true); });
    connect(new QShortcut(QKeySequence(HidePagesKey), this), &QShortcut::activated, this, [this] { SetPagesVisible(false); });
    resize(1280, 800);
}

TFormConfiguration::~TFormConfiguration() = default;

bool TFormConfiguration::Execute(TConfiguration &conf, IBedListSource &beds, bool sysAdmin, QWidget *parent)
{
    TMessageBoxAnswers answers(nullptr);
    TFormConfiguration dialog(conf, answers, beds, parent);
    dialog.SysAdmin = sysAdmin;
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
    return dialog.fSaveRequest;
}

QWidget *TFormConfiguration::BuildMainPage()
{
    auto *page = new QWidget;
    auto group = [&](int caption) {
        auto *box = new QGroupBox(page);
        fCaptioned.emplace_back(caption, box);
        return box;
    };
    auto row = [&](QFormLayout *form, int caption, QWidget *field, int hint = 0) {
        auto *label = new QLabel(page);
        fCaptioned.emplace_back(caption, label);
        if (hint) {
            fHinted.emplace_back(hint, field);
            fHinted.emplace_back(hint, label);
        }
        form->addRow(label, field);
        return label;
    };

    auto *corvane = group(43);
    auto *corvaneForm = new QFormLayout(corvane);
    edIpAddress = Named(new QLineEdit(page), "edIpAddress");
    edPin = Named(new QLineEdit(page), "edPin");
    edWard = Named(new QLineEdit(page), "edWard");
    edPin->setReadOnly(true);
    edWard->setReadOnly(true);
    btnClearWard = Named(new QPushButton(QStringLiteral("X"), page), "btnClearWard");
    btnClearWard->setAutoDefault(false);
    fHinted.emplace_back(48, btnClearWard);
    auto *wardRow = new QWidget(page);
    auto *wardLayout = new QHBoxLayout(wardRow);
    wardLayout->setContentsMargins(0, 0, 0, 0);
    wardLayout->addWidget(edWard);
    wardLayout->addWidget(btnClearWard);
    cbExternalApplication = Named(new QComboBox(page), "cbExternalApplication");
    row(corvaneForm, 46, edIpAddress, 49);
    row(corvaneForm, 44, edPin);
    row(corvaneForm, 45, wardRow);
    row(corvaneForm, 47, cbExternalApplication);
    connect(btnClearWard, &QPushButton::clicked, this, [this] {
        edPin->clear();
        edWard->clear();
    });

    auto *general = group(50);
    auto *generalForm = new QFormLayout(general);
    edPsw = Named(new QLineEdit(page), "edPsw");
    edPswNurse = Named(new QLineEdit(page), "edPswNurse");
    for (QLineEdit *secret : {edPsw, edPswNurse})
        secret->setEchoMode(QLineEdit::Password);
    edDebug = NumberField("edDebug", 0, 3, page);
    chkBorderIcons = Named(new QCheckBox(page), "chkBorderIcons");
    row(generalForm, 51, edPsw);
    row(generalForm, 53, edPswNurse);
    row(generalForm, 52, edDebug, 181);
    generalForm->addRow(chkBorderIcons);
    fCaptioned.emplace_back(54, chkBorderIcons);

    auto *video = group(55);
    auto *videoForm = new QFormLayout(video);
    edMonitor = NumberField("edMonitor", 1, std::max(1, fConf.Screen().MonitorCount()), page);
    chkShowMultipleMonitor = Named(new QCheckBox(page), "chkShowMultipleMonitor");
    row(videoForm, 56, edMonitor, 182);
    videoForm->addRow(chkShowMultipleMonitor);
    fCaptioned.emplace_back(57, chkShowMultipleMonitor);
    fHinted.emplace_back(183, chkShowMultipleMonitor);
    video->setVisible(fConf.Screen().MonitorCount() > 1);

    auto *alarms = group(59);
    auto *alarmsForm = new QFormLayout(alarms);
    edMaxAlarms = NumberField("edMaxAlarms", 1, 20, page);
    edTimerSoundOff = NumberField("edTimerSoundOff", 1, 300000, page);
    chkShowBedStatus = Named(new QCheckBox(page), "chkShowBedStatus");
    row(alarmsForm, 60, edMaxAlarms, 185);
    row(alarmsForm, 61, edTimerSoundOff, 186);
    alarmsForm->addRow(chkShowBedStatus);
    fCaptioned.emplace_back(68, chkShowBedStatus);
    fHinted.emplace_back(187, chkShowBedStatus);

    auto *privacy = group(62);
    auto *privacyForm = new QFormLayout(privacy);
    cbPrivacy = Named(new QComboBox(page), "cbPrivacy");
    privacyForm->addRow(cbPrivacy);

    auto *sound = group(70);
    auto *soundForm = new QFormLayout(sound);
    chkSoundActive = Named(new QCheckBox(page), "chkSoundActive");
    edSoundPeriodOff = Named(new QLineEdit(page), "edSoundPeriodOff");
    cbVolume = Named(new QComboBox(page), "cbVolume");
    chkRemoveMute = Named(new QCheckBox(page), "chkRemoveMute");
    lblSoundNotice = Named(new QLabel(page), "lblSoundNotice");
    lblSoundNotice->setWordWrap(true);
    lblSoundNotice->setStyleSheet(QStringLiteral("color: #b00000;"));
    soundForm->addRow(chkSoundActive);
    fCaptioned.emplace_back(72, chkSoundActive);
    fHinted.emplace_back(188, chkSoundActive);
    row(soundForm, 71, edSoundPeriodOff, 189);
    row(soundForm, 73, cbVolume);
    soundForm->addRow(chkRemoveMute);
    fCaptioned.emplace_back(77, chkRemoveMute);
    fHinted.emplace_back(190, chkRemoveMute);
    soundForm->addRow(lblSoundNotice);
    fCaptioned.emplace_back(180, lblSoundNotice);

    auto *columns = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    for (QGroupBox *box : {corvane, general, video})
        left->addWidget(box);
    for (QGroupBox *box : {alarms, privacy, sound})
        right->addWidget(box);
    left->addStretch();
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);
    return page;
}

QWidget *TFormConfiguration::BuildBedsPage()
{
    auto *page = new QWidget;
    btnImport = Named(new QPushButton(page), "btnImport");
    btnUpdate = Named(new QPushButton(page), "btnUpdate");
    btnImport->setAutoDefault(false);
    btnUpdate->setAutoDefault(false);
    fCaptioned.insert(fCaptioned.end(), {{85, btnImport}, {86, btnUpdate}});
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnImport);
    buttons->addWidget(btnUpdate);
    buttons->addStretch();

    auto *instructions = new QVBoxLayout;
    for (int text = 170; text <= 176; ++text) {
        auto *line = new QLabel(page);
        fCaptioned.emplace_back(text, line);
        instructions->addWidget(line);
    }

    auto *panelArea = Named(new QScrollArea(page), "bedPanels");
    auto *panelHolder = new QWidget;
    fPanelList = new QVBoxLayout(panelHolder);
    fPanelList->addStretch();
    panelArea->setWidget(panelHolder);
    panelArea->setWidgetResizable(true);
    panelArea->setFixedWidth(200);

    grid = new TBedGridView(page);
    connect(grid, &QTableWidget::cellDoubleClicked, this, &TFormConfiguration::GridDoubleClick);

    auto *arrangement = new QHBoxLayout;
    arrangement->addWidget(panelArea);
    arrangement->addWidget(grid, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addLayout(instructions);
    layout->addLayout(arrangement, 1);

    connect(btnImport, &QPushButton::clicked, this, &TFormConfiguration::btnImportClick);
    connect(btnUpdate, &QPushButton::clicked, this, [this] { UpdateBedsList(true, false); });
    return page;
}

QWidget *TFormConfiguration::BuildLayoutPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout;
    const std::pair<int, QLineEdit **> fields[] = {{88, &edAlarmHtml},    {89, &edBedHtml},
                                                   {90, &edBedAlarmHtml}, {91, &edDeviceHtml},
                                                   {92, &edParameterHtml}, {93, &edBedListHtml}};
    for (const auto &[caption, field] : fields) {
        *field = new QLineEdit(page);
        auto *label = new QLabel(page);
        fCaptioned.emplace_back(caption, label);
        form->addRow(label, *field);
    }
    edAlarmHtml->setObjectName(QStringLiteral("edAlarmHtml"));
    edBedHtml->setObjectName(QStringLiteral("edBedHtml"));
    cbLayout = Named(new QComboBox(page), "cbLayout");
    cbLayout->hide();
    lblLayoutName = Named(new QLabel(page), "lblLayoutName");
    lblLayoutName->setStyleSheet(QStringLiteral("background: #203060; color: white; padding: 4px; font-weight: bold;"));
    btnTags = Named(new QPushButton(page), "btnTags");
    btnTags->setAutoDefault(false);
    fCaptioned.emplace_back(94, btnTags);
    memoTags = Named(new QPlainTextEdit(page), "memoTags");
    memoTags->setReadOnly(true);
    memoTags->hide();
    connect(btnTags, &QPushButton::clicked, this, [this] { memoTags->setVisible(!memoTags->isVisible()); });
    connect(cbLayout, &QComboBox::currentTextChanged, lblLayoutName, &QLabel::setText);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(lblLayoutName);
    layout->addLayout(form);
    auto *tagsRow = new QHBoxLayout;
    tagsRow->addWidget(btnTags);
    tagsRow->addStretch();
    layout->addLayout(tagsRow);
    layout->addWidget(memoTags, 1);
    layout->addStretch();
    return page;
}

QWidget *TFormConfiguration::BuildAdvancedPage()
{
    auto *page = new QWidget;
    memoIni = Named(new QPlainTextEdit(page), "memoIni");
    memoIni->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnReadConfiguration = Named(new QPushButton(page), "btnReadConfiguration");
    btnSaveConfiguration = Named(new QPushButton(page), "btnSaveConfiguration");
    btnReadLayoutDefault = Named(new QPushButton(page), "btnReadLayoutDefault");
    btnSaveLayoutDefault = Named(new QPushButton(page), "btnSaveLayoutDefault");
    auto *buttons = new QVBoxLayout;
    int caption = 96;
    for (QPushButton *button : {btnReadConfiguration, btnSaveConfiguration, btnReadLayoutDefault, btnSaveLayoutDefault}) {
        button->setAutoDefault(false);
        fCaptioned.emplace_back(caption++, button);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(memoIni, 1);
    layout->addLayout(buttons);
    connect(btnReadConfiguration, &QPushButton::clicked, this, &TFormConfiguration::btnReadConfigurationClick);
    connect(btnSaveConfiguration, &QPushButton::clicked, this, &TFormConfiguration::btnSaveConfigurationClick);
    connect(btnReadLayoutDefault, &QPushButton::clicked, this, &TFormConfiguration::btnReadLayoutDefaultClick);
    connect(btnSaveLayoutDefault, &QPushButton::clicked, this, &TFormConfiguration::btnSaveLayoutDefaultClick);
    return page;
}

void TFormConfiguration::SetTranslations()
{
    setWindowTitle(Text(21));
    pages->setTabText(MainPage, Text(42));
    pages->setTabText(1, Text(82));
    pages->setTabText(LayoutPage, Text(87));
    pages->setTabText(AdvancedPage, Text(95));
    for (const auto &[text, widget] : fCaptioned) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(LabelText(text));
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(Text(text));
        else if (auto *box = qobject_cast<QGroupBox *>(widget))
            box->setTitle(Text(text));
    }
    for (const auto &[text, widget] : fHinted)
        widget->setToolTip(Text(text));
    auto fill = [](QComboBox *box, std::initializer_list<int> texts) {
        const int chosen = box->currentIndex();
        box->clear();
        for (int text : texts)
            box->addItem(Text(text));
        box->setCurrentIndex(chosen);
    };
    fill(cbExternalApplication, {178, 179});
    fill(cbPrivacy, {63, 64, 67});
    fill(cbVolume, {74, 75, 76});
}

void TFormConfiguration::SetPagesVisible(bool visible)
{
    pages->setTabVisible(LayoutPage, visible);
    pages->setTabVisible(AdvancedPage, visible);
}

void TFormConfiguration::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormConfiguration::FormShow()
{
    SetTranslations();
    SetPagesVisible(SysAdmin);
    fConf.DefaultsInstalled = false;
    pages->setCurrentIndex(MainPage);
    fSaved = false;
    fSaveRequest = false;
    fClosing = false;
    btnSaveConfiguration->setEnabled(false);
    btnSaveLayoutDefault->setEnabled(false);
    btnReadLayoutDefault->setEnabled(!fConf.fDefFileName.isEmpty() && QFile::exists(fConf.fDefFileName));
    const QString tags = fConf.fDirExe + QStringLiteral("def/Halvora.tags");
    memoTags->setPlainText(QFile::exists(tags) ? ReadFileText(tags) : QString());
    LoadElements();
}

void TFormConfiguration::LoadElements()
{
    fColumnSetting = fConf.fColumnForBed;
    LoadBeds();
    cbLayout->clear();
    cbLayout->addItems(fConf.fFormatLayoutTitle.split(QLatin1Char(';')));
    for (int i = 0; i < cbLayout->count(); ++i)
        if (cbLayout->itemText(i).contains(fConf.fFormatLayout)) {
            cbLayout->setCurrentIndex(i);
            break;
        }
    lblLayoutName->setText(cbLayout->currentText());
    if (fConf.fShowPatient >= cbPrivacy->count())
        fConf.fShowPatient = 0;
    if (fConf.fMonitor > fConf.Screen().MonitorCount())
        fConf.fMonitor = std::max(1, fConf.Screen().MonitorCount());
    FillElements(ValuesFromConfiguration(fConf));
    cbVolume->setEnabled(fConf.SoundSetting());
    chkRemoveMute->setEnabled(fConf.SoundSetting());
    lblSoundNotice->setVisible(!fConf.SoundSetting());
}

void TFormConfiguration::LoadBeds()
{
    fConf.OpenIniFile();
    const TGridLoad load = LoadGrid(fColumnSetting, [this](int row, int column) {
        return fConf.fIniFile->ReadString(QString::number(row) + QLatin1Char(',') + QString::number(column),
                                          QStringLiteral("BED"), QString());
    });
    fConf.CloseIniFile();
    fGrid = load.grid;
    RemovePanels();
    for (const QString &bed : fGrid.Beds())
        AddPanel(bed)->Assigned();
    ShowGrid();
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
    edDebug->setValue(NumberOr(v.debug, 0));
    chkBorderIcons->setChecked(v.borderIcons);
    edMonitor->setValue(NumberOr(v.monitor, 1));
    chkShowMultipleMonitor->setChecked(v.showMultipleMonitor);
    edMaxAlarms->setValue(NumberOr(v.maxAlarmsPerBed, 10));
    edTimerSoundOff->setValue(NumberOr(v.timerSoundOff, 300));
    chkShowBedStatus->setChecked(v.showBedStatus);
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
    v.borderIcons = chkBorderIcons->isChecked();
    v.monitor = edMonitor->text();
    v.showMultipleMonitor = chkShowMultipleMonitor->isChecked();
    v.maxAlarmsPerBed = edMaxAlarms->text();
    v.timerSoundOff = edTimerSoundOff->text();
    v.showBedStatus = chkShowBedStatus->isChecked();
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
    v.columnForBed = QString::number(fColumnSetting);
    v.showScrollBox = fShowScrollBox;
    v.seeAllBeds = fSeeAllBeds;
    return v;
}

// --- beds ---------------------------------------------------------------------

TBedPanel *TFormConfiguration::Panel(const QString &bed) const
{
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
        panel->hide();
        panel->deleteLater(); // a panel may be inside its own mouse handler
    }
    FBedsList.clear();
}

TBedPanel *TFormConfiguration::AddPanel(const QString &bed)
{
    if (TBedPanel *existing = Panel(bed))
        return existing;
    auto *panel = new TBedPanel(bed, fPanelList->parentWidget());
    fPanelList->insertWidget(fPanelList->count() - 1, panel);
    connect(panel, &TBedPanel::DroppedAt, this, &TFormConfiguration::BedDropped);
    FBedsList.emplace_back(bed, panel);
    return panel;
}

std::vector<TFormConfiguration::PanelState> TFormConfiguration::Panels() const
{
    std::vector<PanelState> panels;
    for (const auto &[bed, panel] : FBedsList)
        panels.push_back({bed, !panel->isEnabled()});
    return panels;
}

void TFormConfiguration::RestorePanels(const std::vector<PanelState> &panels)
{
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
    if (!panel || !panel->isEnabled() || !cell || !fGrid.Cell(cell->first, cell->second).isEmpty())
        return;
    fGrid.SetCell(cell->first, cell->second, bed);
    panel->Assigned();
    ShowGrid();
}

void TFormConfiguration::GridDoubleClick(int row, int column)
{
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
    QEventLoop wait; // lets the answer arrive on this thread
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    wait.exec();
    if (!fAnswers.Confirm(Text(166)))
        return;

    // Whatever stops the import leaves the arrangement as it was.
    const TBedGrid keptGrid = fGrid;
    const int keptSetting = fColumnSetting;
    const auto keptPanels = Panels();
    auto restore = [&] {
        fGrid = keptGrid;
        fColumnSetting = keptSetting;
        RestorePanels(keptPanels);
        ShowGrid();
    };

    fGrid = TBedGrid(fGrid.Columns(), fGrid.Rows());
    ShowGrid();
    const QString columns = fAnswers.ChooseColumns(QString::number(fColumnSetting));
    if (columns.isEmpty())
        return restore();
    const int setting = NumberOr(columns, 0);
    if (setting <= 0) {
        fAnswers.Inform(Text(203));
        return restore();
    }
    const std::optional<QStringList> list = fBeds.BedList();
    if (!list) {
        fAnswers.Inform(Text(204));
        return restore();
    }
    const TPlacement placement = PlaceBeds(setting, BedIdentifiers(*list));
    fColumnSetting = placement.grid.Columns();
    RemovePanels();
    fGrid = placement.grid;
    for (const QString &bed : fGrid.Beds())
        AddPanel(bed)->Assigned();
    ShowGrid();
    if (placement.leftOut > 0)
        fAnswers.Inform(dialog_texts::BedsLeftOut(placement.leftOut));
    UpdateBedsList(true, false);
}

bool TFormConfiguration::UpdateBedsList(bool withMessage, bool emptyGridConfirmed)
{
    if (fGrid.Beds().isEmpty() && !emptyGridConfirmed && !fAnswers.Confirm(dialog_texts::EmptyGridQuestion()))
        return false;
    TBedGrid checked = fGrid;
    const auto repeats = MarkRepeats(checked);
    for (const TRepeatedBed &r : repeats)
        fAnswers.Inform(dialog_texts::FillS(Text(201), {r.bed, PositionText(r.column, r.row)}));
    fGrid = checked;
    ShowGrid();
    if (!repeats.empty() && !fAnswers.Confirm(Text(205)))
        return false;
    fConf.OpenIniFile(); // makes the live file from its image when missing
    fConf.CloseIniFile();
    if (!WritePositions(fConf.fIniFileName, PositionWrites(fGrid))) {
        fAnswers.Inform(dialog_texts::PositionsNotWritten(fConf.fIniFileName));
        return false;
    }
    if (withMessage)
        fAnswers.Inform(Text(202));
    return true;
}

// --- save and close -----------------------------------------------------------------

void TFormConfiguration::btnSaveClick()
{
    if (!fAnswers.Confirm(dialog_texts::FillS(Text(218), {QStringLiteral("Halvora")})))
        return;
    const bool emptyGrid = fGrid.Beds().isEmpty();
    if (emptyGrid && !fAnswers.Confirm(dialog_texts::EmptyGridQuestion()))
        return;
    TDialogValues values = CollectValues();
    ForgetWardForNewServer(values, fConf.fIpAddress);
    edPin->setText(values.pin);
    edWard->setText(values.ward);
    UpdateBedsList(false, emptyGrid);
    fSaved = true;
    fSaveRequest = true;
    CopyIntoConfiguration(values, fConf);
    fConf.SaveToFile();
    Restart();
}

void TFormConfiguration::Restart()
{
    fClosing = true;
    accept();
    fConf.RestartHalvora(QStringLiteral("Configuration saved"), false);
}

void TFormConfiguration::reject()
{
    if (!fClosing && !fSaved) {
        fClosing = true;
        if (fAnswers.Confirm(Text(217)))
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
    memoIni->setPlainText(ReadFileText(fConf.fIniFileName));
    btnSaveConfiguration->setEnabled(true);
}

void TFormConfiguration::btnSaveConfigurationClick()
{
    const QString text = memoIni->toPlainText();
    if (text.isEmpty())
        return;
    if (const auto problem = RawIniProblem(text)) {
        fAnswers.Inform(*problem);
        return;
    }
    if (!ReplaceFileText(fConf.fIniFileName, text)) {
        fAnswers.Inform(dialog_texts::PositionsNotWritten(fConf.fIniFileName));
        return;
    }
    fAnswers.Inform(Text(200));
    // The dialog now shows the file, so that a later Save cannot write the
    // old values back.
    fConf.LoadFromFile(false);
    LoadElements();
    if (fAnswers.Confirm(Text(151))) {
        fSaved = true;
        fSaveRequest = true;
        Restart();
    }
}

void TFormConfiguration::btnReadLayoutDefaultClick()
{
    if (fConf.fDefFileName.isEmpty() || !QFile::exists(fConf.fDefFileName))
        return;
    fConf.OpenDefault();
    const QString copy = fConf.fDefFileName + QStringLiteral(".ini");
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
    if (!ReplaceFileText(fConf.fDefFileName + QStringLiteral(".ini"), text)) {
        fAnswers.Inform(dialog_texts::PositionsNotWritten(fConf.fDefFileName + QStringLiteral(".ini")));
        return;
    }
    fConf.CloseDefault();
    fAnswers.Inform(Text(200));
}
