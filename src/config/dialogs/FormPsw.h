#pragma once
// The password prompt before the protected commands of the main window.
#include "l10n/fmResourceLocalizer.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormPsw : public QDialog, public ITranslatableView {
    Q_OBJECT
public:
    explicit TFormPsw(QWidget *parent = nullptr);

    // Asks once. Nothing when the prompt was closed without OK: a refusal,
    // never an empty password.
    static std::optional<QString> Ask(QWidget *parent);

    // The text confirmed during the last showing; empty when none was.
    const QString &Password() const { return FPassword; }
    bool Confirmed() const { return fConfirmed; }
    void SetTranslations() override;

    QLineEdit *psw;
    QPushButton *btnOK;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void btnOKClick();

    QLabel *fLabel;
    QString FPassword;
    bool fConfirmed = false;
};
