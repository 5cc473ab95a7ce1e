#pragma once
// The [STOMP] TLS settings on the Advanced page. Labelled with their INI
// keys, as the file beside them names them; read when the dialog opens,
// written when it saves.
#include <QGroupBox>

class QCheckBox;
class QLineEdit;
class TConfiguration;

class TTlsSettingsBox : public QGroupBox {
public:
    explicit TTlsSettingsBox(QWidget *parent = nullptr);

    void Load(TConfiguration &conf);
    void Save(TConfiguration &conf) const;

    QCheckBox *chkSsl, *chkSslVerifyHost;
    QLineEdit *edSslCaFile, *edSslCertFile, *edSslKeyFile;
};
