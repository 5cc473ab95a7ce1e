/*
 * Builds the fixed usage text that the supervisor shows when it is started without arguments. The
 * text is a list of eight lines in Italian, returned as one string.
 */
#include "uUsage.h"

#include <QStringList>

QString SkorvexUsageText()
{
    const QStringList lines = {
        QStringLiteral("Skorvex vers 1.3: <processo da rimuovere> <tempo attesa millisec (1000=1 sec)(opzionale)> "
                       "<restart (scrittaopzionale x riavvio)> <PARAM=parametro) <DEP=directory>"),
        QStringLiteral("Inserire nel batch prima di rieseguire il processo"),
        QStringLiteral("la rimozione del task in modo da essere certi che non è più presente"),
        QStringLiteral("es. Skorvex Pallicon.exe"),
        QStringLiteral("Se si inserisce il secondo parametro sostituisce lo sleep.exe e attende"),
        QStringLiteral("in millisecondi"),
        QStringLiteral("es. \"Skorvex Pallicon.exe 4000\" oppure \"Skorvex Pallicon.exe restart DIR=c:\\quenby\\\" "),
        QStringLiteral("se il processo passato ha come prefisso .kill legge il file corrispondente e rimuove tutti i "
                       "processi presenti"),
    };
    // The lines are joined with a bare carriage return, not CR LF, and none follows the last line.
    // Eight lines therefore give seven separators.
    return lines.join(QLatin1Char('\r'));
}
