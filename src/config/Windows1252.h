#pragma once
// The Windows ANSI code page of Western Europe, in which settings files of
// the Windows era were written. Every byte has a character, so decoding and
// encoding again gives the same bytes.
#include <QByteArray>
#include <QString>

#include <optional>

QString FromWindows1252(const QByteArray &bytes);
// Empty when `text` holds a character the code page does not have.
std::optional<QByteArray> ToWindows1252(const QString &text);
