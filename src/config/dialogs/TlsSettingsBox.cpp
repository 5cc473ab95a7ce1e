/*
 * A group box of two check boxes and three path fields for the TLS keys of [STOMP]. Load reads
 * each key unencrypted through TConfiguration::ReadValue and trims it. Save writes all five keys
 * back: the check boxes as 1 or 0, the paths trimmed.
 */
#include "config/dialogs/TlsSettingsBox.h"

#include "config/uConfiguration.h"
#include "transport/TlsSetting.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

const QString kStomp = QStringLiteral("STOMP");

template <class W>
W *Keyed(W *widget, const char *key)
{
    widget->setObjectName(QString::fromLatin1(key));
    return widget;
}

// Check boxes are always written as 1 or 0, whatever form the file held before.
QString Flag(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TTlsSettingsBox::TTlsSettingsBox(QWidget *parent)
    : QGroupBox(QStringLiteral("[STOMP] TLS"), parent),
      chkSsl(Keyed(new QCheckBox(QStringLiteral("SSL"), this), "chkSsl")),
      chkSslVerifyHost(Keyed(new QCheckBox(QStringLiteral("SSL_VERIFY_HOST"), this), "chkSslVerifyHost")),
      edSslCaFile(Keyed(new QLineEdit(this), "edSslCaFile")),
      edSslCertFile(Keyed(new QLineEdit(this), "edSslCertFile")),
      edSslKeyFile(Keyed(new QLineEdit(this), "edSslKeyFile"))
{
    setObjectName(QStringLiteral("boxTls"));
    auto *form = new QFormLayout(this);
    form->addRow(chkSsl);
    form->addRow(QStringLiteral("SSL_CA_FILE"), edSslCaFile);
    form->addRow(QStringLiteral("SSL_CERT_FILE"), edSslCertFile);
    form->addRow(QStringLiteral("SSL_KEY_FILE"), edSslKeyFile);
    form->addRow(chkSslVerifyHost);
}

void TTlsSettingsBox::Load(TConfiguration &conf)
{
    // Each read opens the INI file for that one call, unless it is already open.
    const auto value = [&conf](const char *key, const QString &fallback = {}) {
        return conf.ReadValue(kStomp, QString::fromLatin1(key), false, fallback).trimmed();
    };
    // The same reading as the connection's; a text that is neither yes nor no
    // shows the safe side, so saving never turns it into plain text.
    const QString ssl = value("SSL");
    // An SSL value that SettingFlag cannot read shows as checked unless it is empty, so a missing
    // key reads as off.
    chkSsl->setChecked(SettingFlag(ssl).value_or(!ssl.isEmpty()));
    // Host verification shows as checked whenever the value is missing or cannot be read as a
    // flag.
    chkSslVerifyHost->setChecked(SettingFlag(value("SSL_VERIFY_HOST")).value_or(true));
    edSslCaFile->setText(value("SSL_CA_FILE"));
    edSslCertFile->setText(value("SSL_CERT_FILE"));
    edSslKeyFile->setText(value("SSL_KEY_FILE"));
}

void TTlsSettingsBox::Save(TConfiguration &conf) const
{
    const auto write = [&conf](const char *key, const QString &text) {
        conf.WriteValue(kStomp, QString::fromLatin1(key), false, text.trimmed());
    };
    write("SSL", Flag(chkSsl));
    write("SSL_CA_FILE", edSslCaFile->text());
    write("SSL_CERT_FILE", edSslCertFile->text());
    write("SSL_KEY_FILE", edSslKeyFile->text());
    write("SSL_VERIFY_HOST", Flag(chkSslVerifyHost));
}
