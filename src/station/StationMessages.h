#pragma once
// The station's messages that do not hold it up: warning boxes left open
// while the station runs. A prompt is modal and would stack over them where
// they could neither be read nor answered, so before a prompt shows, the
// ones still open are answered first, in the order they came.

#include <QString>

namespace station_messages {

void Show(const QString &aText);
void AnswerOpenOnesBeforePrompt();

} // namespace station_messages
