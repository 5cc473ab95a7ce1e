#pragma once
// Shown when the server expects another station version: both versions, and
// OK, which ends the station.

#include <QDialog>

class QPushButton;
class QPlainTextEdit;

class TWrongVersionForm final : public QDialog {
    Q_OBJECT
public:
    TWrongVersionForm(const QString &aCVVersion, const QString &aHlvVersion, QWidget *aParent = nullptr);

    QString MessageText() const;
    QPushButton *btnOK = nullptr;

private:
    QPlainTextEdit *mmVersion = nullptr;
};
