// The pages of the configuration dialog: their elements and captions.
#include "config/dialogs/FormConfiguration.h"

#include "config/dialogs/BedGridView.h"
#include "config/dialogs/BedPanel.h"
#include "config/dialogs/DialogTexts.h"
#include "config/dialogs/EscalationBox.h"
#include "config/dialogs/FormConfigurationParts.h"
#include "config/dialogs/IniReplace.h"
#include "config/dialogs/TlsSettingsBox.h"
#include "config/uConfiguration.h"
#include "l10n/StringTable.h"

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
// Text numbers for the window title, the tab titles, the system-language entry and the alarm-load
// check box with its hint.
constexpr int kConfigurationText = 21;
constexpr int kMainOptionsText = 42;
constexpr int kBedsListText = 82;
constexpr int kLayoutText = 87;
constexpr int kAdvancedText = 95;
constexpr int kSystemLanguageText = 223;
constexpr int kShowAlarmLoadText = 394;
constexpr int kShowAlarmLoadHint = 395;
} // namespace

// No text is set while building. Each element is registered with its text number in fCaptioned, or
// in fHinted for a tooltip, and SetTranslations sets every text, so it must run after the pages
// are built.
QWidget *TFormConfiguration::BuildMainPage()
{
    auto *page = new QWidget;
    auto group = [&](int caption) {
        auto *box = new QGroupBox(page);
        fCaptioned.emplace_back(caption, box);
        return box;
    };
    // A hint goes on both the field and its label, so the tooltip appears over either of them.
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

    // The numbers given to group and row are text numbers that SetTranslations resolves.
    auto *corvane = group(43);
    auto *corvaneForm = new QFormLayout(corvane);
    edIpAddress = Named(new QLineEdit(page), "edIpAddress");
    edPin = Named(new QLineEdit(page), "edPin");
    edWard = Named(new QLineEdit(page), "edWard");
    // PIN and ward can't be typed in; the only change the page offers is clearing both with
    // btnClearWard.
    edPin->setReadOnly(true);
    edWard->setReadOnly(true);
    btnClearWard = Named(new QPushButton(QStringLiteral("X"), page), "btnClearWard");
    // Without autoDefault the button doesn't become the dialog's default button when it has focus,
    // so pressing Enter doesn't clear the ward.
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
    // Both passwords are shown masked.
    for (QLineEdit *secret : {edPsw, edPswNurse})
        secret->setEchoMode(QLineEdit::Password);
    edDebug = NumberField("edDebug", 0, 3, page);
    chkBorderIcons = Named(new QCheckBox(page), "chkBorderIcons");
    row(generalForm, 51, edPsw);
    row(generalForm, 53, edPswNurse);
    row(generalForm, 52, edDebug, 181);
    cbLanguage = Named(new QComboBox(page), "cbLanguage");
    row(generalForm, 222, cbLanguage);
    // Check boxes take a whole row and carry their caption themselves, so they are registered
    // directly rather than through row.
    generalForm->addRow(chkBorderIcons);
    fCaptioned.emplace_back(54, chkBorderIcons);

    auto *video = group(55);
    auto *videoForm = new QFormLayout(video);
    // std::max keeps the upper bound at 1 or more, so a count of 0 monitors never puts it below
    // the lower bound of 1.
    edMonitor = NumberField("edMonitor", 1, std::max(1, fConf.Screen().MonitorCount()), page);
    chkShowMultipleMonitor = Named(new QCheckBox(page), "chkShowMultipleMonitor");
    row(videoForm, 56, edMonitor, 182);
    videoForm->addRow(chkShowMultipleMonitor);
    fCaptioned.emplace_back(57, chkShowMultipleMonitor);
    fHinted.emplace_back(183, chkShowMultipleMonitor);
    // Example: with one monitor the whole video group stays hidden; it appears only when two or
    // more are reported.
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
    chkShowAlarmLoad = Named(new QCheckBox(page), "chkShowAlarmLoad");
    alarmsForm->addRow(chkShowAlarmLoad);
    fCaptioned.emplace_back(kShowAlarmLoadText, chkShowAlarmLoad);
    fHinted.emplace_back(kShowAlarmLoadHint, chkShowAlarmLoad);

    boxEscalation = new TEscalationBox(page);
    // The escalation box supplies its own caption pairs; appending them lets SetTranslations reach
    // its elements too.
    fCaptioned.insert(fCaptioned.end(), boxEscalation->Captioned().begin(), boxEscalation->Captioned().end());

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

    // Two columns, each ending in a stretch that pushes its groups to the top.
    auto *columns = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    for (QGroupBox *box : {corvane, general, video})
        left->addWidget(box);
    // The cast gives the list a single element type, QGroupBox*.
    for (QGroupBox *box : {alarms, static_cast<QGroupBox *>(boxEscalation), privacy, sound})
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
    // Import is captioned 85 and Update 86.
    fCaptioned.insert(fCaptioned.end(), {{85, btnImport}, {86, btnUpdate}});
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnImport);
    buttons->addWidget(btnUpdate);
    buttons->addStretch();

    auto *instructions = new QVBoxLayout;
    // Seven instruction labels, text numbers 170 to 176 inclusive.
    for (int text = 170; text <= 176; ++text) {
        auto *line = new QLabel(page);
        fCaptioned.emplace_back(text, line);
        instructions->addWidget(line);
    }

    auto *panelArea = Named(new QScrollArea(page), "bedPanels");
    auto *panelHolder = new QWidget;
    fPanelList = new QVBoxLayout(panelHolder);
    // This stretch must stay last, because AddPanel inserts each panel just before it.
    fPanelList->addStretch();
    panelArea->setWidget(panelHolder);
    panelArea->setWidgetResizable(true);
    panelArea->setFixedWidth(200);

    grid = new TBedGridView(page);
    // Double-clicking a cell removes its bed from the grid.
    connect(grid, &QTableWidget::cellDoubleClicked, this, &TFormConfiguration::GridDoubleClick);

    auto *arrangement = new QHBoxLayout;
    arrangement->addWidget(panelArea);
    arrangement->addWidget(grid, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addLayout(instructions);
    layout->addLayout(arrangement, 1);

    connect(btnImport, &QPushButton::clicked, this, &TFormConfiguration::btnImportClick);
    // Update asks before writing an empty grid and confirms success with a message.
    connect(btnUpdate, &QPushButton::clicked, this, [this] { UpdateBedsList(true, false); });
    return page;
}

QWidget *TFormConfiguration::BuildLayoutPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout;
    // Caption numbers paired with the addresses of the members, so a single loop can create each
    // field, store it in its member and register its label.
    const std::pair<int, QLineEdit **> fields[] = {{88, &edAlarmHtml},
                                                   {89, &edBedHtml},
                                                   {90, &edBedAlarmHtml},
                                                   {91, &edDeviceHtml},
                                                   {92, &edParameterHtml},
                                                   {93, &edBedListHtml}};
    for (const auto &[caption, field] : fields) {
        *field = new QLineEdit(page);
        auto *label = new QLabel(page);
        fCaptioned.emplace_back(caption, label);
        form->addRow(label, *field);
    }
    // Of the six fields, only these two get object names.
    edAlarmHtml->setObjectName(QStringLiteral("edAlarmHtml"));
    edBedHtml->setObjectName(QStringLiteral("edBedHtml"));
    // The combo box stays hidden, but its current text is shown in lblLayoutName through the
    // connection below.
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
    // Each click shows or hides the read-only tag list.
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
    // The four buttons get text numbers 96 to 99, in the order listed.
    int caption = 96;
    for (QPushButton *button :
         {btnReadConfiguration, btnSaveConfiguration, btnReadLayoutDefault, btnSaveLayoutDefault}) {
        button->setAutoDefault(false);
        fCaptioned.emplace_back(caption++, button);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    boxTls = new TTlsSettingsBox(page);
    auto *left = new QVBoxLayout;
    left->addWidget(memoIni, 1);
    left->addWidget(boxTls);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    connect(btnReadConfiguration, &QPushButton::clicked, this, &TFormConfiguration::btnReadConfigurationClick);
    connect(btnSaveConfiguration, &QPushButton::clicked, this, &TFormConfiguration::btnSaveConfigurationClick);
    connect(btnReadLayoutDefault, &QPushButton::clicked, this, &TFormConfiguration::btnReadLayoutDefaultClick);
    connect(btnSaveLayoutDefault, &QPushButton::clicked, this, &TFormConfiguration::btnSaveLayoutDefaultClick);
    return page;
}

void TFormConfiguration::SetTranslations()
{
    setWindowTitle(Text(kConfigurationText));
    pages->setTabText(MainPage, Text(kMainOptionsText));
    pages->setTabText(BedsPage, Text(kBedsListText));
    pages->setTabText(LayoutPage, Text(kLayoutText));
    pages->setTabText(AdvancedPage, Text(kAdvancedText));
    // Labels get LabelText, while buttons and check boxes (both QAbstractButton) and group boxes
    // get Text. A registered widget of any other type gets no text here.
    for (const auto &[text, widget] : fCaptioned) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(LabelText(text));
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(Text(text));
        else if (auto *box = qobject_cast<QGroupBox *>(widget))
            box->setTitle(Text(text));
    }
    // Tooltips need no per-type handling; every widget takes one.
    for (const auto &[text, widget] : fHinted)
        widget->setToolTip(Text(text));
    // clear() drops the selection, so the index is saved and set again afterwards. Example: volume
    // at index 2 stays at 2 after a change of language, because each list is refilled with the
    // same number of items.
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
    // Entry 0 is the system language and entry n is language block n, so the saved index still
    // points to the same language after the list is rebuilt.
    const int language = cbLanguage->currentIndex();
    cbLanguage->clear();
    cbLanguage->addItem(Text(kSystemLanguageText));
    // Each language by its own name, whatever language the dialog is in.
    for (int block = 1; block <= l10n::kLanguageCount; ++block)
        cbLanguage->addItem(TDAResourceLocalizer::GetString(block * l10n::kBlockSize, 0));
    cbLanguage->setCurrentIndex(language);
}

void TFormConfiguration::SetPagesVisible(bool visible)
{
    // Only visibility changes; the tabs stay in the widget, so the page indices used in
    // SetTranslations stay valid.
    pages->setTabVisible(LayoutPage, visible);
    pages->setTabVisible(AdvancedPage, visible);
}
