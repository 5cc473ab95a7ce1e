/*
 * Builds a frameless dialog with a red banner, a read-only text area and an OK button that accepts
 * the dialog. The text area holds the incompatibility text followed by the HLV and Corvane
 * versions, and MessageText reads it back, so it returns exactly what the user sees.
 */
#include "station/WrongVersionForm.h"

#include "station/StationTexts.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Identifiers passed to StationText when the dialog is built.
constexpr int kWrongVersionText = 128;
constexpr int kNotCompatibleText = 129;
constexpr int kOkText = 4;
} // namespace

TWrongVersionForm::TWrongVersionForm(const QString &aCVVersion, const QString &aHlvVersion, QWidget *aParent)
    : QDialog(aParent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WrongVersionForm"));
    // Fixed colours whatever the style: this window must stand out.
    setStyleSheet(QStringLiteral("QDialog { background: black; }"));
    auto *plWrong = new QLabel(StationText(kWrongVersionText), this);
    plWrong->setObjectName(QStringLiteral("plWrong"));
    plWrong->setAlignment(Qt::AlignCenter);
    plWrong->setStyleSheet(QStringLiteral("background: red; color: yellow; font-weight: bold; padding: 6px;"));
    mmVersion = new QPlainTextEdit(this);
    mmVersion->setReadOnly(true);
    mmVersion->setStyleSheet(QStringLiteral("background: black; color: white; border: none;"));
    // The constructor takes the Corvane version first, but the text shows the HLV line above the
    // Corvane line.
    mmVersion->setPlainText(StationText(kNotCompatibleText) + QStringLiteral("\nHLV: ") + aHlvVersion +
                            QStringLiteral("\nCorvane: ") + aCVVersion);
    btnOK = new QPushButton(StationText(kOkText), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // accept only closes the dialog as Accepted. Whoever ran the dialog decides what happens next.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plWrong);
    // Stretch factor 1 gives the text area all the extra height, while the banner and the button
    // keep their natural size.
    layout->addWidget(mmVersion, 1);
    layout->addWidget(btnOK, 0, Qt::AlignCenter);
    resize(460, 240);
}

QString TWrongVersionForm::MessageText() const
{
    return mmVersion->toPlainText();
}
