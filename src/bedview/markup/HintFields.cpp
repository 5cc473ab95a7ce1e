/*
 * Joins fields into one record with "|" after each, and splits a record back into fields. A "|" or
 * "\" inside a field is escaped with "\": the field a|b is written as "a\|b|".
 */
#include "bedview/markup/HintFields.h"

namespace {

constexpr QChar kSeparator = u'|';
constexpr QChar kEscape = u'\\';

} // namespace

QString JoinHintFields(const QStringList &aFields)
{
    QString record;
    for (const QString &field : aFields) {
        for (const QChar ch : field) {
            if (ch == kSeparator || ch == kEscape)
                record += kEscape;
            record += ch;
        }
        record += kSeparator;
    }
    return record;
}

QStringList SplitHintFields(const QString &aRecord)
{
    QStringList fields;
    QString field;
    for (qsizetype i = 0; i < aRecord.size(); ++i) {
        const QChar ch = aRecord[i];
        // A lone "\" at the very end has nothing to escape and is kept as a plain character.
        if (ch == kEscape && i + 1 < aRecord.size()) {
            field += aRecord[++i];
        } else if (ch == kSeparator) {
            fields << field;
            field.clear();
        } else {
            field += ch;
        }
    }
    // A last field that is empty and lacks its "|" is dropped, so an empty record splits into no
    // fields.
    if (!field.isEmpty())
        fields << field; // a last field without its "|"
    return fields;
}
