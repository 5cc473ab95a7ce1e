/*
 * A non-modal dialog that takes an export file name without its .csv suffix, checks it on Save and
 * reports it through NameChosen. The owner answers with AskReplace, Refuse or, once the file is
 * written, accept. SetWriting locks the field and button meanwhile. FReplaceName holds the one
 * name Save currently means to replace, and both an edit and a refusal return the button to plain
 * Save.
 */
#include "journal/views/ExportDialog.h"

#include "journal/JournalExport.h"
#include "l10n/fmResourceLocalizer.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kSaveText = 1;
constexpr int kCancelText = 3;
constexpr int kExportAlarmHistoryText = 271;
constexpr int kFolderText = 312;
constexpr int kFileNameText = 313;
constexpr int kAlreadyExistsReplaceItText = 320;
constexpr int kReplaceText = 321;

// Maps a naming problem to the string table position of its explanation; TooLong and any other
// value share the last position.
int ProblemText(TExportNameProblem aProblem)
{
    switch (aProblem) {
    case TExportNameProblem::Empty:
        return 314;
    case TExportNameProblem::PathSeparator:
        return 315;
    case TExportNameProblem::ParentFolder:
        return 316;
    case TExportNameProblem::LeadingDot:
        return 317;
    case TExportNameProblem::BadCharacter:
        return 318;
    case TExportNameProblem::TooLong:
    case TExportNameProblem::None:
        break;
    }
    return 319;
}

const QString kSuffix = QStringLiteral(".csv");

} // namespace

// The dialog deletes itself when closed, so owners must not keep a raw pointer past that.
TExportDialog::TExportDialog(const QString &aFolder, const QString &aProposal, QWidget *aParent) : QDialog(aParent)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(TDAResourceLocalizer::Text(kExportAlarmHistoryText));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *folder = new QLabel(QDir::toNativeSeparators(aFolder), this);
    folder->setObjectName(QStringLiteral("ExportFolder"));
    // The suffix is shown as a fixed label beside the field, so a proposal that ends in .csv is
    // offered without it.
    FName = new QLineEdit(aProposal.endsWith(kSuffix) ? aProposal.chopped(kSuffix.size()) : aProposal, this);
    FName->setObjectName(QStringLiteral("ExportName"));
    // Wide enough for the whole proposal, suffix included, plus a small margin.
    FName->setMinimumWidth(FName->fontMetrics().horizontalAdvance(aProposal) + 24);
    // Selected, so typing replaces the proposal at once.
    FName->selectAll();
    FMessage = new QLabel(this);
    FMessage->setObjectName(QStringLiteral("ExportMessage"));
    FMessage->setWordWrap(true);
    // Problems and the replace question show in a warning colour under the fields, hidden until
    // there is one.
    QPalette warning = FMessage->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    FMessage->setPalette(warning);
    FMessage->hide();

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(TDAResourceLocalizer::Text(kFolderText), this), 0, 0);
    fields->addWidget(folder, 0, 1, 1, 2);
    fields->addWidget(new QLabel(TDAResourceLocalizer::Text(kFileNameText), this), 1, 0);
    fields->addWidget(FName, 1, 1);
    fields->addWidget(new QLabel(kSuffix, this), 1, 2);
    fields->setColumnStretch(1, 1);

    auto *buttons = new QDialogButtonBox(this);
    FSave = buttons->addButton(TDAResourceLocalizer::Text(kSaveText), QDialogButtonBox::AcceptRole);
    FSave->setObjectName(QStringLiteral("ExportSave"));
    FSave->setDefault(true);
    QPushButton *cancel = buttons->addButton(TDAResourceLocalizer::Text(kCancelText), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ExportCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(FMessage);
    layout->addWidget(buttons);

    // Accepting is the window's answer once the file is written.
    connect(buttons, &QDialogButtonBox::accepted, this, &TExportDialog::Submit);
    // Cancel only rejects; Save runs Submit, which does not close the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textEdited fires only on the user's typing, not on setText, so only a real edit cancels a
    // pending Replace.
    connect(FName, &QLineEdit::textEdited, this, &TExportDialog::NameEdited);
}

void TExportDialog::Submit()
{
    // CheckExportName adds the suffix back; a refused name stays in the field and is explained
    // below it.
    const TExportName name = CheckExportName(FName->text());
    if (name.Problem != TExportNameProblem::None)
        return Refuse(TDAResourceLocalizer::Text(ProblemText(name.Problem)));
    // aReplace is true only when the checked name equals the one AskReplace was given and no edit
    // came between.
    Q_EMIT NameChosen(name.FileName, name.FileName == FReplaceName);
}

void TExportDialog::NameEdited()
{
    // Any edit withdraws the replace offer: the button reads Save again and the message goes.
    FReplaceName.clear();
    FSave->setText(TDAResourceLocalizer::Text(kSaveText));
    FMessage->hide();
}

void TExportDialog::AskReplace(const QString &aFileName)
{
    // Remembered so the next Submit with this same name asks for replacement.
    FReplaceName = aFileName;
    FSave->setText(TDAResourceLocalizer::Text(kReplaceText));
    FMessage->setText(TDAResourceLocalizer::Text(kAlreadyExistsReplaceItText).arg(aFileName));
    FMessage->show();
}

void TExportDialog::Refuse(const QString &aText)
{
    // A refusal also withdraws any replace offer, and focus returns to the name to be corrected.
    FReplaceName.clear();
    FSave->setText(TDAResourceLocalizer::Text(kSaveText));
    FMessage->setText(aText);
    FMessage->show();
    FName->setFocus();
}

void TExportDialog::SetWriting(bool aWriting)
{
    // The field stays readable but cannot change while the file is written.
    FSave->setEnabled(!aWriting);
    FName->setReadOnly(aWriting);
}
