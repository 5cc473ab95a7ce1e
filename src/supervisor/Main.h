#pragma once
// The supervisor's one small window: the first argument on a panel and a
// progress line below it. It shows what TSkorvexWork reports.
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QMessageBox;
class TSkorvexWork;

class TFormkill : public QWidget {
    Q_OBJECT
public:
    TFormkill(TSkorvexWork &work, QStringList arguments, QWidget *parent = nullptr);

    QString PanelCaption() const;
    QString ProgressText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormActivate();
    void ShowUsage(const QString &usage);
    void ShowError(const QString &message);
    void CloseError();
    void CentreOnScreen();

    TSkorvexWork &fWork;
    QStringList fArguments;
    QLabel *Panel1 = nullptr;
    QLabel *lblProgress = nullptr;
    QPointer<QMessageBox> fErrorBox;
    bool fActivated = false;
};
