#pragma once
// Asks the name of an export file, and nothing else: the folder is the
// configured export folder, shown but not chosen, so the desk offers no file
// manager (no browsing, renaming or deleting). A bad name is explained in
// the dialog; a name already there is replaced only when asked again.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TExportDialog final : public QDialog {
    Q_OBJECT
public:
    // aProposal: the file name first offered, ".csv" included.
    TExportDialog(const QString &aFolder, const QString &aProposal, QWidget *aParent);

    // The file of that name is there: Save becomes Replace until the name changes.
    void AskReplace(const QString &aFileName);
    // The reason the name cannot be used; the name stays to be corrected.
    void Refuse(const QString &aText);
    // While the file is written, Save waits.
    void SetWriting(bool aWriting);

    QLineEdit *NameEdit() const { return FName; }
    QLabel *Message() const { return FMessage; }
    QPushButton *SaveButton() const { return FSave; }

Q_SIGNALS:
    // A name CheckExportName accepted, ".csv" included; aReplace once the
    // user agreed to replace the file of that name.
    void NameChosen(const QString &aFileName, bool aReplace);

private:
    void Submit();
    void NameEdited();

    QLineEdit *FName = nullptr;
    QLabel *FMessage = nullptr;
    QPushButton *FSave = nullptr;
    QString FReplaceName; // the name Replace stands for; empty: Save
};
