#pragma once

#include <QString>
#include <QStringList>

// A tile keeps a summary of its state in its header hint as a record of
// fields, each followed by "|"; the station's bed list reads it back to sort
// and colour the bed. A "|" or "\" inside a value (a patient's name, a status
// from the server) is escaped with "\", so no value can shift the fields.
QString JoinHintFields(const QStringList &aFields);
QStringList SplitHintFields(const QString &aRecord);
