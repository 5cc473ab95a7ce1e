/*
 * Gives a dialog a title bar without the standard border buttons, and a black style sheet with
 * white labels and white input fields.
 */
#include "config/dialogs/SmallDialogStyle.h"

#include <QDialog>

void ApplySmallDialogStyle(QDialog &dialog)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setStyleSheet(QStringLiteral("QDialog { background: black; } QLabel { color: white; }"
                                        "QLineEdit, QSpinBox, QComboBox { background: white; color: black; }"));
}
