/*
 * Lets the user pick a department from a non-editable combo box filled from the server's comma
 * list. Confirm accepts only a non-empty choice. Ask runs the prompt modally and returns the
 * choice, or nothing.
 */
#include "bedview/prompts/fmRequestDepartment.h"

#include "bedview/prompts/PromptRules.h"

#include <QComboBox>

namespace {
constexpr int kChooseDepartmentText = 139;
} // namespace

TfrmRequestDepartment::TfrmRequestDepartment(QWidget *parent)
    : TPromptBase("frmRequestDepartment", new QComboBox, parent)
{
    // The combo box handed to the base is this dialog's only one, so findChild returns it.
    DepartmentComboBox = findChild<QComboBox *>();
    DepartmentComboBox->setObjectName(QStringLiteral("DepartmentComboBox"));
    DepartmentComboBox->setEditable(false);
    SetTranslations();
}

std::optional<QString> TfrmRequestDepartment::Ask(const QString &departmentList, QWidget *parent)
{
    TfrmRequestDepartment prompt(parent);
    // Cleared so that Cancel only rejects and Ask can return nothing.
    prompt.EndApplication = nullptr;
    prompt.SetDepartmentList(departmentList);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.Department();
}

void TfrmRequestDepartment::SetDepartmentList(const QString &list)
{
    FDepartmentList = list;
    DepartmentComboBox->clear();
    DepartmentComboBox->addItems(SplitDepartmentList(list));
}

QString TfrmRequestDepartment::Department() const
{
    return DepartmentComboBox->currentText();
}

void TfrmRequestDepartment::SetTranslations()
{
    SetCaptions(130, 131);
}

void TfrmRequestDepartment::showEvent(QShowEvent *event)
{
    TPromptBase::showEvent(event);
    SetTranslations();
    // Each showing starts from the first piece of the list.
    DepartmentComboBox->setCurrentIndex(0);
}

void TfrmRequestDepartment::btnConfirmClick()
{
    // The choice is empty when the list had no pieces or when the chosen piece is empty.
    if (Department().isEmpty()) {
        ShowMessage(PromptText(kChooseDepartmentText));
        return;
    }
    accept();
}
