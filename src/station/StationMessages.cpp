#include "station/StationMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <vector>

namespace station_messages {

namespace {

std::vector<QPointer<QMessageBox>> &OpenBoxes()
{
    static std::vector<QPointer<QMessageBox>> boxes;
    return boxes;
}

} // namespace

void Show(const QString &aText)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Halvora"), aText, QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    std::erase_if(OpenBoxes(), [](const QPointer<QMessageBox> &aBox) { return aBox.isNull(); });
    OpenBoxes().emplace_back(box);
}

void AnswerOpenOnesBeforePrompt()
{
    // Taken out first: answering one may show another.
    std::vector<QPointer<QMessageBox>> boxes;
    boxes.swap(OpenBoxes());
    for (const QPointer<QMessageBox> &box : boxes)
        if (box && box->isVisible()) {
            // Modality changes only while hidden.
            box->hide();
            box->setWindowModality(Qt::ApplicationModal);
            box->exec();
        }
}

} // namespace station_messages
