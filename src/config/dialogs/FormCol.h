#pragma once
// The column chooser of the bed-list import.
#include "l10n/fmResourceLocalizer.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

class TformCol : public QDialog, public ITranslatableView {
    Q_OBJECT
public:
    explicit TformCol(QWidget *parent = nullptr);

    // Writing presets the number; reading gives its text, empty after Cancel
    // or any close other than OK.
    QString Column() const;
    void SetColumn(const QString &value);
    void SetTranslations() override;

    QSpinBox *edCol;
    QPushButton *btnOK;
    QPushButton *btnCancel;

public Q_SLOTS:
    void reject() override;

private:
    QLabel *fLabel;
    bool fCancelled = false;
};
