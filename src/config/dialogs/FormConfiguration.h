#pragma once
// The configuration dialog: station settings on four pages, the bed grid
// with drag and drop, the bed-list import and update, and raw editing of the
// INI file and the default image.
#include "config/dialogs/BedGrid.h"
#include "config/dialogs/DialogSupport.h"
#include "config/dialogs/DialogValues.h"
#include "l10n/fmResourceLocalizer.h"

#include <QDialog>

#include <functional>

#include <map>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TBedGridView;
class TBedPanel;
class TTlsSettingsBox;
class TEscalationBox;
class TConfiguration;
class IRestartService;

class TFormConfiguration : public QDialog, public ITranslatableView {
    Q_OBJECT
public:
    // Show and hide the Layout and Advanced pages.
    static constexpr auto ShowPagesKey = Qt::CTRL | Qt::Key_F11;
    static constexpr auto HidePagesKey = Qt::CTRL | Qt::Key_F12;

    TFormConfiguration(TConfiguration &conf, IRestartService &restart, IDialogAnswers &answers, IBedListSource &beds,
                       QWidget *parent = nullptr);
    ~TFormConfiguration() override;

    // Shows the dialog modally with message boxes for its questions. A saved
    // configuration restarts the station through the supervisor; onSaved is
    // told first, as the supervisor ends the station once it runs. The answer
    // tells whether that happened.
    static bool Execute(TConfiguration &conf, IRestartService &restart, IBedListSource &beds, bool sysAdmin,
                        QWidget *parent, std::function<void()> onSaved = {});

    std::function<void()> OnSaved; // the settings are written, the restart comes next
    bool SysAdmin = false;
    bool fSaved = false;
    bool fSaveRequest = false;

    const TBedGrid &Grid() const { return fGrid; }
    TBedPanel *Panel(const QString &bed) const;
    void SetTranslations() override;

    // Elements, named as the window knows them.
    QTabWidget *pages;
    QWidget *tabMain, *tabBeds, *tabLayout, *tabAdvanced;
    QLineEdit *edIpAddress, *edPin, *edWard, *edPsw, *edPswNurse, *edSoundPeriodOff;
    QPushButton *btnClearWard;
    QComboBox *cbExternalApplication, *cbPrivacy, *cbVolume, *cbLayout;
    QComboBox *cbLanguage;
    QSpinBox *edDebug, *edMonitor, *edMaxAlarms, *edTimerSoundOff;
    QCheckBox *chkBorderIcons, *chkShowMultipleMonitor, *chkShowBedStatus, *chkSoundActive, *chkRemoveMute;
    QCheckBox *chkShowAlarmLoad;
    QLabel *lblSoundNotice, *lblLayoutName;
    QPushButton *btnImport, *btnUpdate;
    TBedGridView *grid;
    QLineEdit *edAlarmHtml, *edBedHtml, *edBedAlarmHtml, *edDeviceHtml, *edParameterHtml, *edBedListHtml;
    QPushButton *btnTags;
    QPlainTextEdit *memoTags, *memoIni;
    QPushButton *btnReadConfiguration, *btnSaveConfiguration, *btnReadLayoutDefault, *btnSaveLayoutDefault;
    TTlsSettingsBox *boxTls;
    TEscalationBox *boxEscalation;
    QPushButton *btnSave, *btnExit;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct PanelState {
        QString bed;
        bool assigned;
    };

    QWidget *BuildMainPage();
    QWidget *BuildBedsPage();
    QWidget *BuildLayoutPage();
    QWidget *BuildAdvancedPage();
    void SetPagesVisible(bool visible);

    void FormShow();
    void LoadBeds();
    void LoadElements();
    void FillElements(const TDialogValues &values);
    TDialogValues CollectValues() const;

    void ShowGrid();
    void RemovePanels();
    TBedPanel *AddPanel(const QString &bed);
    std::vector<PanelState> Panels() const;
    void RestorePanels(const std::vector<PanelState> &panels);
    void BedDropped(const QString &bed, const QPoint &globalPos);
    void GridDoubleClick(int row, int column);

    void btnImportClick();
    bool UpdateBedsList(bool withMessage, bool emptyGridConfirmed);
    void btnSaveClick();
    void Restart();
    void btnReadConfigurationClick();
    void btnSaveConfigurationClick();
    void btnReadLayoutDefaultClick();
    void btnSaveLayoutDefaultClick();

    TConfiguration &fConf;
    IRestartService &fRestart;
    IDialogAnswers &fAnswers;
    IBedListSource &fBeds;
    TBedGrid fGrid{3, 6};
    int fColumnSetting = 3;
    bool fShowScrollBox = false;
    bool fSeeAllBeds = false;
    QVBoxLayout *fPanelList = nullptr;
    std::vector<std::pair<QString, TBedPanel *>> FBedsList; // in the order the beds were seen
    std::vector<std::pair<int, QWidget *>> fCaptioned;      // elements captioned by text number
    std::vector<std::pair<int, QWidget *>> fHinted;
    std::vector<QLabel *> fInstructions;
    QLabel *fImportIntro = nullptr;
    bool fClosing = false;
};
