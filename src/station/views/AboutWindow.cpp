/*
 * Builds the fixed-size about dialog: the site's label picture fills the upper area, or the
 * station's technical line in large text when the picture can't be read, above a button that opens
 * a small modal window showing that same line. Show builds the dialog on the stack, centres it on
 * its parent's screen and runs it modally; MakeTechnicalWindow returns a heap window that its
 * caller runs and deletes.
 */
#include "station/views/AboutWindow.h"

#include "l10n/fmResourceLocalizer.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Key of the localized text used both as the button caption and as the technical window's title.
constexpr int kTechnicalInformationText = 238;
} // namespace

TAboutWindow::TAboutWindow(const QString &aLabelFile, const QString &aTitle, QString aTechnicalLine, QWidget *aParent)
    : QDialog(aParent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      FTechnicalLine(std::move(aTechnicalLine))
{
    // An empty title falls back to a fixed name.
    setWindowTitle(aTitle.isEmpty() ? QStringLiteral("Corvane") : aTitle);
    // 919 by 772 is the 722-high picture area, matching the scaling below, plus the 50-high bottom
    // strip.
    setFixedSize(919, 772);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("LabelPicture"));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QImageReader reader(aLabelFile);
    const QImage image = reader.read();
    // Without the site's label picture the station labels itself: its name
    // and version, never a file error for the nurse to read.
    if (image.isNull()) {
        picture->setAlignment(Qt::AlignCenter);
        QFont font = picture->font();
        font.setPointSize(20);
        picture->setFont(font);
        picture->setText(FTechnicalLine);
    } else
        picture->setPixmap(QPixmap::fromImage(image.scaled(919, 722, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    auto *bottom = new QWidget(this);
    bottom->setFixedHeight(50);
    FTechnical = new QPushButton(TDAResourceLocalizer::Text(kTechnicalInformationText), bottom);
    // 130 wide as before, wider where the language needs it.
    FTechnical->setFixedSize(std::max(130, FTechnical->sizeHint().width()), 40);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(FTechnical);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture, 1);
    layout->addWidget(bottom);
    // Each click builds a fresh technical window, runs it modally and deletes it right after, so
    // none stays parented to the dialog.
    connect(FTechnical, &QPushButton::clicked, this, [this] {
        QDialog *window = MakeTechnicalWindow(FTechnicalLine, this);
        window->exec();
        delete window;
    });
}

QDialog *TAboutWindow::MakeTechnicalWindow(const QString &aLine, QWidget *aParent)
{
    auto *window = new QDialog(aParent,
                               Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(TDAResourceLocalizer::Text(kTechnicalInformationText));
    window->setFixedSize(400, 100);
    auto *line = new QLabel(aLine, window);
    line->setObjectName(QStringLiteral("TechnicalLine"));
    line->move(10, 10);
    // Offsetting by half the 400 by 100 size (200, 50) puts the window's middle on the screen's
    // centre; without a parent Qt's own placement stands.
    if (QScreen *screen = aParent ? aParent->screen() : nullptr)
        window->move(screen->geometry().center() - QPoint(200, 50));
    return window;
}

void TAboutWindow::Show(const QString &aLabelFile, const QString &aTechnicalLine, QWidget *aParent)
{
    TAboutWindow about(aLabelFile, QString(), aTechnicalLine, aParent);
    // Same centring: half of 919 by 772 in integer division is (459, 386).
    if (QScreen *screen = aParent ? aParent->screen() : nullptr)
        about.move(screen->geometry().center() - QPoint(919 / 2, 772 / 2));
    about.exec();
}
