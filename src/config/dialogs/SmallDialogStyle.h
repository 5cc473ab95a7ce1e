#pragma once
// The look the small dialogs share: black background, white text, no border
// icons.
class QDialog;

void ApplySmallDialogStyle(QDialog &dialog);
