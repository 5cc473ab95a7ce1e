/*
 * Turns an alarm's fields into labelled plain-text lines and breaks overlong lines. It shows the
 * result read-only, either as a page or as a separate window.
 */
#include "bedview/tile/AlarmTextView.h"

#include "l10n/fmResourceLocalizer.h"
#include "protocol/uStompReceivedMessages.h"

namespace {
constexpr int kAlarmTextTitleText = 251;

constexpr qsizetype kLineLength = 160;

} // namespace

QString BreakLongLines(const QString &aText, qsizetype aMaxLine)
{
    const QStringView text(aText);
    QString out;
    // Reserves room for one added line feed per aMaxLine characters, plus one.
    out.reserve(text.size() + text.size() / qMax<qsizetype>(1, aMaxLine) + 1);
    qsizetype lineStart = 0;
    qsizetype newline = -1; // the next line feed at or after lineStart, searched once per line
    while (lineStart < text.size()) {
        if (newline < lineStart)
            newline = text.indexOf(u'\n', lineStart);
        const qsizetype lineEnd = newline < 0 ? text.size() : newline;
        if (lineEnd - lineStart <= aMaxLine) {
            // A short line is copied together with its line feed, if it has one.
            out += text.mid(lineStart, lineEnd - lineStart + (newline < 0 ? 0 : 1));
            lineStart = lineEnd + 1;
            continue;
        }
        // The blank stays at the end of its line: without the added breaks
        // the text is the same.
        qsizetype cut = lineStart + text.mid(lineStart, aMaxLine).lastIndexOf(u' ') + 1;
        // If there is no blank in the first aMaxLine characters, the line is cut hard at aMaxLine.
        if (cut <= lineStart)
            cut = lineStart + aMaxLine;
        if (cut - 1 > lineStart && text[cut - 1].isHighSurrogate())
            --cut; // never half a character
        out += text.mid(lineStart, cut - lineStart);
        out += u'\n';
        lineStart = cut;
    }
    return out;
}

QString AlarmWholeText(const TStompNotificationAlarmMessage &aAlarm)
{
    QString text;
    const auto field = [&text](const char *aLabel, const QString &aValue) {
        // Fields that are empty or only blanks are left out, so an alarm without fields gives an
        // empty text.
        if (!aValue.trimmed().isEmpty())
            text += QString::fromLatin1(aLabel) + aValue + u'\n';
    };
    field("Description: ", aAlarm.Description());
    // Trimmed so that a name without a value, or the reverse, carries no stray blank, and when
    // both are empty the line is dropped.
    field("Parameter: ", (aAlarm.ParameterName() + u' ' + aAlarm.ParameterValue()).trimmed());
    field("Time: ", aAlarm.TimeStart());
    field("Action: ", aAlarm.Action());
    return text;
}

TAlarmTextView::TAlarmTextView(QWidget *aParent, TShown aShown) : QPlainTextEdit(aParent)
{
    // Page keeps the view an ordinary child widget; OwnWindow makes it a top-level window.
    setWindowFlag(Qt::Window, aShown == TShown::OwnWindow);
    setObjectName(QStringLiteral("AlarmTextView"));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    resize(640, 360);
}

void TAlarmTextView::SetAlarm(const QString &aBedName, const TStompNotificationAlarmMessage &aAlarm)
{
    setWindowTitle(TDAResourceLocalizer::Text(kAlarmTextTitleText) + aBedName);
    setPlainText(BreakLongLines(AlarmWholeText(aAlarm), kLineLength));
}

void TAlarmTextView::ShowAlarm(const QString &aBedName, const TStompNotificationAlarmMessage &aAlarm)
{
    SetAlarm(aBedName, aAlarm);
    show();
    raise();
    activateWindow();
}
