#pragma once
// The two help-call windows and the main window's book of open ones: a
// call from another station to confirm or dismiss, and the notice that a
// call was taken in charge.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

// Sends the take-in-charge of a call; aDone gets an empty text once sent, or
// the error. It may answer later, on the GUI thread.
using THelpMeConfirmSend =
    std::function<void(const QString &aGuid, bool aBlueCode, std::function<void(const QString &aError)> aDone)>;

// The nurse dismissed a call (its GUID): its sound is to stop.
using THelpMeDismiss = std::function<void(const QString &aGuid)>;

struct THelpMeCall {
    QString Guid;
    bool BlueCode = false;
    QString BedName, Department, UserHelpMe, TimeHelpMe;
};

// Frame, title strip and text lines shared by both windows.
class THelpPopupBase : public QWidget {
    Q_OBJECT
public:
    // The size with texts that fit; a longer text wraps and the window grows.
    static constexpr QSize kSize{536, 264};
    std::function<void(THelpPopupBase *)> OnFormClose;

protected:
    THelpPopupBase(const QString &aTitleColor);
    // A line at aTop or below the line before, whichever is lower.
    QLabel *AddLine(int aTop, int aPixelSize, bool aBold);
    QPushButton *AddButton(const QString &aText, int aLeft);
    // Once the texts are set: lines wrapped whole, buttons below them.
    void LayOut();
    void closeEvent(QCloseEvent *aEvent) override;

    QLabel *lblTitle = nullptr;

private:
    QWidget *FPanel = nullptr;
    std::vector<std::pair<QLabel *, int>> FLines; // label, its top at least
    std::vector<QPushButton *> FButtons;
    bool FClosed = false;
};

class TPopupHelpMeForm final : public THelpPopupBase {
    Q_OBJECT
public:
    TPopupHelpMeForm(THelpMeCall aCall, THelpMeConfirmSend aOnConfirm, THelpMeDismiss aOnDismiss);

    const QString &Guid() const { return FCall.Guid; }
    QString TitleText() const;
    QString LineTexts() const; // the three lines, one per row, for checks
    QString ErrorText() const;
    QPushButton *ConfirmButton() const { return btnConferma; }
    QPushButton *DismissButton() const { return btnAnnulla; }

private:
    void btnConfermaClick();
    void btnAnnullaClick();

    THelpMeCall FCall;
    THelpMeConfirmSend FOnConfirm;
    THelpMeDismiss FOnDismiss;
    QLabel *lblAlarmType = nullptr, *lblFrom = nullptr, *lblTime = nullptr, *lblError = nullptr;
    QPushButton *btnConferma = nullptr, *btnAnnulla = nullptr;
};

class TPopupHelpMeInChargeForm final : public THelpPopupBase {
    Q_OBJECT
public:
    TPopupHelpMeInChargeForm(bool aBlueCode, const QString &aBedId, const QString &aUserInfo, const QString &aDateTime);
    QString TitleText() const;
    QString LineTexts() const;
    QPushButton *OkButton() const { return btnChiudi; }

private:
    QLabel *lblTakenBy = nullptr, *lblBed = nullptr, *lblTime = nullptr;
    QPushButton *btnChiudi = nullptr;
};

// Opens, places and tracks the popups. Each releases itself after closing;
// those still open when the book ends go with it.
class THelpMePopups {
public:
    // aWorkArea: the work area of the monitor holding the main window.
    THelpMePopups(std::function<QRect()> aWorkArea, THelpMeConfirmSend aConfirm, THelpMeDismiss aDismiss);
    ~THelpMePopups();

    // Nothing new for a GUID whose popup is still open. Answers the popup shown.
    TPopupHelpMeForm *ShowHelpMePopup(const THelpMeCall &aCall);
    TPopupHelpMeInChargeForm *ShowHelpMeInChargePopup(bool aBlueCode, const QString &aBedName, const QString &aUserInfo,
                                                      const QString &aDateTime);

    const std::vector<QPointer<TPopupHelpMeForm>> &HelpMePopups() const { return FHelpMePopups; }
    const std::vector<QPointer<TPopupHelpMeInChargeForm>> &InChargePopups() const { return FInChargePopups; }

private:
    void Place(QWidget &aPopup) const;

    std::function<QRect()> FWorkArea;
    THelpMeConfirmSend FConfirm;
    THelpMeDismiss FDismiss;
    std::vector<QPointer<TPopupHelpMeForm>> FHelpMePopups;
    std::vector<QPointer<TPopupHelpMeInChargeForm>> FInChargePopups;
};
