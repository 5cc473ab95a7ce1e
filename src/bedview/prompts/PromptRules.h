#pragma once
// The checks of the start-up prompts, apart from their windows.
#include <QString>
#include <QStringList>

// A dotted address: up to 15 characters of digits and dots, not starting
// with a dot, no group above 255 or longer than three digits, and at least
// three dots. Only these are checked: "1.2.3." passes.
bool IsValidIpAddress(const QString &A);
// What the first start takes as the server: an address as IsValidIpAddress
// has it, or a list of brokers ("host[:port]", comma-separated) in which
// every element is an address.
bool IsValidServerAddress(const QString &A);

// The department choices of a comma list, each piece as it is; an empty
// piece between two commas is an empty choice, a trailing comma adds none.
QStringList SplitDepartmentList(const QString &list);
