#pragma once
// The About window: the product label and a button for the technical
// information (the program's name and version).

#include <QDialog>

class QPushButton;

class TAboutWindow final : public QDialog {
    Q_OBJECT
public:
    TAboutWindow(const QString &aLabelFile, const QString &aTitle, QString aTechnicalLine, QWidget *aParent);
    QPushButton *TechnicalButton() const { return FTechnical; }

    // Shows it modally, centred on the screen of aParent.
    static void Show(const QString &aLabelFile, const QString &aTechnicalLine, QWidget *aParent);
    // The technical information window, not shown.
    static QDialog *MakeTechnicalWindow(const QString &aLine, QWidget *aParent);

private:
    QPushButton *FTechnical = nullptr;
    QString FTechnicalLine;
};
