#pragma once
// Lets the nurse choose the ward when the configured one is not among the
// server's departments.
#include "bedview/prompts/PromptBase.h"

class QComboBox;

class TfrmRequestDepartment : public TPromptBase {
    Q_OBJECT
public:
    explicit TfrmRequestDepartment(QWidget *parent = nullptr);

    // Shows the prompt with the server's comma list; nothing when it was
    // cancelled, and ending the application is then the caller's.
    static std::optional<QString> Ask(const QString &departmentList, QWidget *parent);

    void SetDepartmentList(const QString &list);
    QString Department() const;
    void SetTranslations() override;

    QComboBox *DepartmentComboBox;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnConfirmClick() override;
    QString FDepartmentList;
};
