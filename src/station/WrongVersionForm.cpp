#include "station/WrongVersionForm.h"

#include "station/StationTexts.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TWrongVersionForm::TWrongVersionForm(const QString &aCVVersion, const QString &aHlvVersion, QWidget *aParent)
    : QDialog(aParent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WrongVersionForm"));
    // Fixed colours whatever the style: this window must stand out.
    setStyleSheet(QStringLiteral("QDialog { background: black; }"));
    auto *plWrong = new QLabel(StationText(128), this);
    plWrong->setObjectName(QStringLiteral("plWrong"));
    plWrong->setAlignment(Qt::AlignCenter);
    plWrong->setStyleSheet(QStringLiteral("background: red; color: yellow; font-weight: bold; padding: 6px;"));
    mmVersion = new QPlainTextEdit(this);
    mmVersion->setReadOnly(true);
    mmVersion->setStyleSheet(QStringLiteral("background: black; color: white; border: none;"));
    mmVersion->setPlainText(StationText(129) + QStringLiteral("\nHLV: ") + aHlvVersion + QStringLiteral("\nCorvane: ")
                            + aCVVersion);
    btnOK = new QPushButton(StationText(4), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plWrong);
    layout->addWidget(mmVersion, 1);
    layout->addWidget(btnOK, 0, Qt::AlignCenter);
    resize(460, 240);
}

QString TWrongVersionForm::MessageText() const
{
    return mmVersion->toPlainText();
}
