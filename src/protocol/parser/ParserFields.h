#pragma once
// Field reading shared by every message layout: the server packs a message
// into "|"-separated fields (with "^", "," and "#" inside some of them), and
// list items into numbered headers.

#include "protocol/model/uAlarmTypes.h"

#include <QString>
#include <QStringView>

#include <exception>
#include <string>
#include <vector>

class IStompHeaders;
class IParserPictures;

// Consumes fields from the front of a text.
class TFieldReader {
public:
    explicit TFieldReader(QStringView aText) : FText(aText) {}

    // The text before the first aSeparator, consumed together with it. When
    // the text holds no aSeparator the field is empty and nothing is
    // consumed: the last field of a text is read only when the text ends
    // with the separator.
    QStringView Next(QChar aSeparator);
    QString NextString(QChar aSeparator) { return Next(aSeparator).toString(); }
    void Skip(QChar aSeparator, int aCount);

    QStringView Rest() const { return FText; }
    bool AtEnd() const { return FText.isEmpty(); }
    bool Contains(QChar aSeparator) const { return FText.contains(aSeparator); }

private:
    QStringView FText;
};

// Field aIndex (from 1) of aText with one aSeparator appended, split at
// aSeparator; a field beyond the end is empty.
QStringView FieldAt(QStringView aText, QChar aSeparator, int aIndex);

// A whole decimal integer, or aDefault for anything else (never throws).
int IntOrDefault(QStringView aText, int aDefault);
// A whole decimal integer; throws EParserError "'<text>' is not a valid
// integer value" otherwise.
int StrictInt(QStringView aText);

// aText without blanks and control characters at both ends.
QString TrimControl(QStringView aText);

TAlarmSeverity SeverityFromCode(QStringView aCode);
// Status of an alarm notification or alarm-list item.
TAlarmStatus AlarmStatusFromCode(QStringView aCode);
// Status of an alarm status change (type 7).
TAlarmStatus StatusChangeFromCode(QStringView aCode);

// The picture of an alarm from its "@name[.png]" field: the named picture
// when the shared collection has it, else the picture of the severity.
QString AlarmImageName(QStringView aImageField, TAlarmSeverity aSeverity, const IParserPictures &aPictures);

// One numbered list item: header aPrefix + Index.
struct TNumberedHeader {
    qint64 Index;
    QString Value;
    bool operator==(const TNumberedHeader &) const = default;
};

// The headers aPrefix + i (i in decimal without leading zeros) with i below
// aCount, in index order; a repeated one gives its first value and a missing
// one is absent, so gaps in the numbering lose nothing after them. Storage
// follows the headers present, never the count, so a huge count in a damaged
// message neither hangs nor exhausts memory.
std::vector<TNumberedHeader> NumberedHeaders(const IStompHeaders &aHeaders, QStringView aPrefix, qint64 aCount);

// Error raised by a handler; the parser's guard logs its message.
class EParserError : public std::exception {
public:
    explicit EParserError(QString aMessage);
    const char *what() const noexcept override { return FUtf8.c_str(); }
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
    std::string FUtf8;
};
