#pragma once
// What the two start-up prompts share: the black window with a white label
// on the left, the input on the right, Confirm and Cancel below, and Cancel
// ending the application.
#include "l10n/fmResourceLocalizer.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

class TPromptBase : public QDialog, public ITranslatableView {
    Q_OBJECT
public:
    // How the prompt shows a message and ends the application; the defaults
    // are a message box and quitting the application.
    std::function<void(const QString &)> ShowMessage;
    std::function<void()> EndApplication;

    QPushButton *btnConfirm;
    QPushButton *btnCancel;

protected:
    TPromptBase(const char *name, QWidget *input, QWidget *parent);
    QLabel *Label() const { return fLabel; }
    void SetCaptions(int caption, int label);
    virtual void btnConfirmClick() = 0;

public Q_SLOTS:
    // Cancel, Escape and closing the window: the station cannot go on
    // without the answer.
    void reject() override;

private:
    QLabel *fLabel;
};

// The English text of a string-table position.
QString PromptText(int position);
