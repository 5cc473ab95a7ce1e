#pragma once
// The status window: a splash while the station registers or reloads, and the
// countdown before a restart after an unhandled error.

#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TFormStatus final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRestartAfterTicks = 5;

    explicit TFormStatus(QWidget *aParent = nullptr);

    // Shown as splash or countdown; the countdown is not cancelled by a
    // splash close (MakeSplash(false)) from a tile.
    void MakeSplash(bool aStart);
    bool IsVisible() const { return fIsVisible; }
    bool DoRestart = false;
    int Seconds() const { return fSec; }

    void SetTitleAndMessage(const QString &aText);

    // What the countdown's end starts; what btnStop and sbTerminate do.
    std::function<void()> OnRestart;
    std::function<void()> OnStopRestart;
    std::function<void()> OnForceTerminate;

    QPushButton *btnStop = nullptr;
    QToolButton *sbTerminate = nullptr;

protected:
    void closeEvent(QCloseEvent *aEvent) override;

private:
    void TimerWaitTimer();
    void btnStopClick();

    QLabel *LabelHome = nullptr;
    QPlainTextEdit *mmMessage = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QTimer TimerWait;
    int fSec = 0;
    bool fIsVisible = false;
};

// The main window's splash: made on first use over aParent, its terminate
// button ending the station.
class TStationSplash {
public:
    TStationSplash(QWidget &aParent, std::function<void()> aTerminate);
    ~TStationSplash();
    TStationSplash(const TStationSplash &) = delete;
    TStationSplash &operator=(const TStationSplash &) = delete;

    void Show(const QString &aText);
    // Only a splash shown: a countdown stays.
    void Close();

private:
    TFormStatus &Form();

    QWidget &FParent;
    std::function<void()> FTerminate;
    TFormStatus *FForm = nullptr;
};
