#pragma once
// One alarm's whole texts in a window of their own, for texts a row shows
// only in part. Plain text: nothing in them is read as markup.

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
    explicit TAlarmTextView(QWidget *aParent);
    void ShowAlarm(const QString &aBedName, const TStompNotificationAlarmMessage &aAlarm);
};
