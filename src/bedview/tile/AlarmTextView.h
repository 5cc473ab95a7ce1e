#pragma once
// One alarm's whole texts, for texts a row shows only in part: a page the
// station shows in its own window, or a window of its own for a tile alone.
// Plain text: nothing in them is read as markup.

#include <QPlainTextEdit>
#include <QString>

class TStompNotificationAlarmMessage;

// aText with a line break put in every line longer than aMaxLine (after
// its last blank, or inside a word longer than that), so that a text of
// megabytes is laid out a screenful at a time.
QString BreakLongLines(const QString &aText, qsizetype aMaxLine);

// "Description: ...", "Parameter: ...", "Time: ...", "Action: ..." for the
// fields an alarm has.
QString AlarmWholeText(const TStompNotificationAlarmMessage &aAlarm);

class TAlarmTextView : public QPlainTextEdit {
    Q_OBJECT

public:
    enum class TShown { OwnWindow, Page };
    TAlarmTextView(QWidget *aParent, TShown aShown);
    void SetAlarm(const QString &aBedName, const TStompNotificationAlarmMessage &aAlarm);
    // As a window of its own, brought forward.
    void ShowAlarm(const QString &aBedName, const TStompNotificationAlarmMessage &aAlarm);
};
