#pragma once
// What the dialogs share: texts by string-table number, the questions and
// notices they put to the user, and the bed list they import.
#include "l10n/fmResourceLocalizer.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The English text of a string-table position; "\n" pairs become line
// breaks and "&&" a single "&" where the text stands on a label.
QString Text(int position);
QString LabelText(int position);

// Questions and notices of the dialogs. The windows ask through this so that
// the answers can come from message boxes or from a test's script.
class IDialogAnswers {
public:
    virtual ~IDialogAnswers() = default;
    virtual void Inform(const QString &text) = 0;
    virtual bool Confirm(const QString &text) = 0; // Yes / No
    // The column chooser's text: empty when cancelled.
    virtual QString ChooseColumns(const QString &preset) = 0;
};

// Message boxes and the column chooser, on top of the given window.
class TMessageBoxAnswers : public IDialogAnswers {
public:
    explicit TMessageBoxAnswers(QWidget *parent) : fParent(parent) {}
    void Inform(const QString &text) override;
    bool Confirm(const QString &text) override;
    QString ChooseColumns(const QString &preset) override;

private:
    QWidget *fParent;
};

// The server's bed list as the message parser keeps it. The station fills it
// from the parser; the dialog never reaches the protocol layer itself.
class IBedListSource {
public:
    virtual ~IBedListSource() = default;
    // Empties the kept list and asks the server for a new one.
    virtual void RequestBedList() = 0;
    // The entries ("bed=...") in the server's order; nothing while no list
    // has arrived.
    virtual std::optional<QStringList> BedList() const = 0;
};
