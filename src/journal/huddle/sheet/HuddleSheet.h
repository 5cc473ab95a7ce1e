#pragma once
// The huddle sheet as a document: the same text on screen, on paper and in
// the PDF. Every text from the journal is escaped into it, never taken as
// markup; captions come from the string table.

#include "journal/huddle/HuddleFigures.h"

#include <QByteArray>
#include <QString>

// The sheet as the rich text QTextDocument reads; aMadeAt names when.
QString HuddleSheetHtml(const THuddleFigures &aFigures, const QDateTime &aMadeAt);

// The sheet as an A4 PDF; empty when it could not be made. Any thread.
QByteArray HuddleSheetPdf(const THuddleFigures &aFigures, const QDateTime &aMadeAt);

// huddle_2026-12-14_0700.pdf, from the period's end.
QString HuddleSheetFileName(const QDateTime &aTo);
