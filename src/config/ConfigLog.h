#pragma once
// The configuration's entries in the global log. Texts handed here must not
// hold a secret.
#include <QString>

bool ConfigLoggerReady();
void ConfigLogError(const QString &text);
void ConfigLogDebug(const QString &text);
void ConfigLogInfo(const QString &text);
