/*
 * Shows one page in the grid's place, under a title strip. ShowPage drops any earlier page, adds
 * the new one, hides the grid and starts the idle timer, while an application-wide event filter
 * restarts that timer on input inside the panel. The Close button, Esc, Ctrl+W, Alt+F4, a click on
 * the alarm note, the idle timeout and a page destroying itself all end in closeEvent, which
 * removes the filter, stops the timer, drops the page and shows the grid again. FNoted is cleared
 * with each page and holds the note the strip shows.
 */
#include "station/views/WorkAreaPanel.h"

#include "bedview/markup/WidgetColors.h"
#include "l10n/fmResourceLocalizer.h"
#include "station/views/WorkAreaRules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kCloseText = 324;
constexpr int kAlarmNoteText = 361;
} // namespace

// The parent is the grid's parent, so the panel is the grid's sibling; FGrid is a reference and
// the grid must outlive the panel.
TWorkAreaPanel::TWorkAreaPanel(QWidget &aGrid) : QWidget(aGrid.parentWidget()), FGrid(aGrid)
{
    setObjectName(QStringLiteral("WorkAreaPanel"));
    // The page's own colours, not the ward's dark background.
    SetBackground(*this, QApplication::palette().color(QPalette::Window));
    // Without a focus policy the panel could not take focus, and keyPressEvent would not see Esc.
    setFocusPolicy(Qt::StrongFocus);

    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("WorkAreaStrip"));
    SetColors(*strip, QPalette::Window, QColor(0x24, 0x36, 0x4a), QPalette::WindowText, Qt::white);
    FTitle = new QLabel(strip);
    FTitle->setObjectName(QStringLiteral("WorkAreaTitle"));
    QFont title = FTitle->font();
    title.setPointSize(14);
    title.setBold(true);
    FTitle->setFont(title);
    FClose = new QPushButton(TDAResourceLocalizer::Text(kCloseText), strip);
    FClose->setObjectName(QStringLiteral("WorkAreaClose"));
    QFont button = FClose->font();
    button.setPointSize(12);
    button.setBold(true);
    FClose->setFont(button);
    FClose->setMinimumSize(140, 40); // a finger's size
    FAlarmNote = new QPushButton(strip);
    FAlarmNote->setObjectName(QStringLiteral("WorkAreaAlarmNote"));
    FAlarmNote->setFont(button);
    FAlarmNote->setMinimumHeight(40);
    FAlarmNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // a long text never widens the page
    // The note stays hidden until NoteAlarm accepts a first note for the current page.
    FAlarmNote->hide();
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(10, 4, 6, 4);
    stripLayout->addWidget(FTitle);
    // Stretch 1 lets the note take the room between the title and Close.
    stripLayout->addWidget(FAlarmNote, 1);
    stripLayout->addWidget(FClose);

    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    FLayout->addWidget(strip);

    // Single shot, restarted by eventFilter on each input, so it fires only after a whole interval
    // without input.
    FIdle.setSingleShot(true);
    FIdle.setInterval(kWorkAreaIdleTimeout);
    connect(&FIdle, &QTimer::timeout, this, &TWorkAreaPanel::IdleTimeUp);
    // Both buttons go through close(), so closeEvent does all the cleanup.
    connect(FClose, &QPushButton::clicked, this, &QWidget::close);
    connect(FAlarmNote, &QPushButton::clicked, this, &QWidget::close);
    hide();
}

TWorkAreaPanel::~TWorkAreaPanel()
{
    // The filter is installed on the whole application; removing it here keeps qApp from calling
    // into a destroyed panel. Removing a filter that is not installed does nothing.
    qApp->removeEventFilter(this);
    if (FPage)
        disconnect(FPage, nullptr, this, nullptr); // it goes with this panel, after its members
}

QWidget *TWorkAreaPanel::ShowPage(QWidget *aPage)
{
    // One page at a time: the earlier page is taken out and scheduled for deletion, and its alarm
    // note is cleared, before the new one goes in.
    DropPage();
    FPage = aPage;
    // Stretch 1 lets the page fill everything below the strip.
    FLayout->addWidget(aPage, 1);
    aPage->show();
    // A page that closes itself takes the panel with it.
    connect(aPage, &QObject::destroyed, this, [this] {
        // DropPage disconnects a page before deleting it, so this reaches only a page deleted from
        // elsewhere, such as one that closes itself.
        if (!FPage)
            close();
    });
    FTitle->setText(aPage->windowTitle());
    // Input lands on the page's children rather than on the panel, so the filter watches every
    // object and Holds sorts out the panel's own.
    qApp->installEventFilter(this);
    FGrid.hide();
    show();
    setFocus(Qt::OtherFocusReason); // Esc works at once
    // The idle countdown starts with the page in view.
    FIdle.start();
    return this;
}

void TWorkAreaPanel::NoteAlarm(const TWardAlarmNote &aNote)
{
    // A page must be held, and the new note must win against the one shown. With equal severity
    // the newer note replaces it, while a less severe one (a higher number) leaves the strip as it
    // is.
    if (!FPage || !TakesWardAlarmNote(aNote, FNoted))
        return;
    FNoted = aNote;
    const QString text = WardAlarmNoteText(TDAResourceLocalizer::Text(kAlarmNoteText), aNote);
    FAlarmNote->setText(QString(text).replace(u'&', QStringLiteral("&&"))); // no shortcut letters
    // The button may cut the text off because of its Ignored width, so the tool tip carries the
    // full, unescaped text.
    FAlarmNote->setToolTip(text);
    // An invalid tile colour falls back to red; ReadableOn then picks black or white text for it.
    const QColor background = aNote.Background.isValid() ? aNote.Background : QColor(Qt::red);
    FAlarmNote->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid white; padding: 2px 12px; }")
            .arg(background.name(), ReadableOn(background).name()));
    FAlarmNote->show();
}

// Out of the panel at once, gone once the event that closed it is over.
void TWorkAreaPanel::DropPage()
{
    QWidget *page = FPage.data();
    FPage = nullptr;
    FNoted.reset();
    FAlarmNote->hide();
    if (!page)
        return;
    // Without this disconnect, deleting the page would run the destroyed lambda.
    disconnect(page, nullptr, this, nullptr);
    page->hide();
    // With no parent the page leaves the layout and the panel's children, so it is deleted only by
    // deleteLater.
    page->setParent(nullptr);
    page->deleteLater();
}

bool TWorkAreaPanel::Holds(const QObject *aObject) const
{
    // Walks up the parent chain. A message box whose parent is the page reaches the panel and
    // counts; a window with no parent does not.
    for (const QObject *object = aObject; object; object = object->parent())
        if (object == this)
            return true;
    return false;
}

// A dialog the page opened (a question, a file to write) runs in a loop of
// its own inside the page's code: the page must outlive it.
void TWorkAreaPanel::IdleTimeUp()
{
    if (const QWidget *modal = QApplication::activeModalWidget(); modal && Holds(modal)) {
        // A dialog is still open, so the panel gets a full new interval instead of closing.
        FIdle.start();
        return;
    }
    close();
}

bool TWorkAreaPanel::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    const QEvent::Type type = aEvent->type();
    // Held buttons are read only for mouse moves; every other type passes NoButton.
    const Qt::MouseButtons held =
        type == QEvent::MouseMove ? static_cast<QMouseEvent *>(aEvent)->buttons() : Qt::NoButton;
    if (KeepsWorkAreaOpen(type, held) && Holds(aWatched))
        FIdle.start();
    // Returning false lets every event still reach its target.
    return false;
}

void TWorkAreaPanel::keyPressEvent(QKeyEvent *aEvent)
{
    // Keys that do not close the panel go to the base class.
    if (!ClosesWorkArea(aEvent->key(), aEvent->modifiers()))
        return QWidget::keyPressEvent(aEvent);
    aEvent->accept();
    close();
}

void TWorkAreaPanel::closeEvent(QCloseEvent *aEvent)
{
    // Always accepted, so every close request ends the page and brings the grid back.
    aEvent->accept();
    qApp->removeEventFilter(this);
    FIdle.stop();
    DropPage();
    FGrid.show();
}
