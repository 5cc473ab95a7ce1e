/*
 * Checks the server addresses the user types and splits department lists for the start-up prompts.
 */
#include "bedview/prompts/PromptRules.h"

#include "failover/BrokerList.h"

bool IsValidIpAddress(const QString &A)
{
    if (A.isEmpty() || A.size() > 15 || A.startsWith(QLatin1Char('.')))
        return false;
    int dots = 0;
    QString group;
    for (const QChar c : A) {
        if (c == QLatin1Char('.')) {
            ++dots;
            group.clear();
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        group += c;
        // The running group is checked at each digit: "256" fails on its value, "0001" on its
        // length.
        if (group.size() > 3 || group.toInt() > 255)
            return false;
    }
    return dots >= 3;
}

bool IsValidServerAddress(const QString &A)
{
    return IsValidIpAddress(A) || (FirstRejectedBroker(A).isEmpty() && !ReadBrokerList(A, 1).Addresses.empty());
}

QStringList SplitDepartmentList(const QString &list)
{
    // "A,,B," gives "A", "" and "B"; an empty list gives one empty piece, which is dropped,
    // leaving no choices.
    QStringList pieces = list.split(QLatin1Char(','));
    if (pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}
