/*
 * Turns the broker's TLS setting texts into a halvora::net::TlsSettings. SettingFlag reads one
 * yes/no text, RefusedTlsFlag looks for a flag that is set but unreadable, and TlsSetting builds
 * the settings from both. An empty flag takes its default. A refused flag forces TLS and the host
 * check on and fills Refusal.
 */
#include "transport/TlsSetting.h"

#include <QFile>

#include <utility>

std::optional<bool> SettingFlag(const QString &aText)
{
    // Compared without regard to case, so "TRUE", "Yes" and "oFF" all match. A spelling added here
    // is accepted by both SettingFlag and RefusedTlsFlag.
    static constexpr std::pair<const char *, bool> kSpellings[] = {
        {"1", true},
        {"true", true},
        {"yes", true},
        {"on", true},
        {"0", false},
        {"false", false},
        {"no", false},
        {"off", false},
    };
    // Blanks around the text are dropped first, so " on " reads as true. An empty or all-blank
    // text matches no spelling and gives nullopt.
    const QString word = aText.trimmed();
    for (const auto &[spelling, value] : kSpellings)
        if (word.compare(QLatin1String(spelling), Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

std::optional<TRefusedTlsFlag> RefusedTlsFlag(const QString &aSsl, const QString &aVerifyHost)
{
    // SSL is checked before SSL_VERIFY_HOST, so when both are bad only SSL is reported.
    const std::pair<const char *, const QString *> flags[] = {{"SSL", &aSsl}, {"SSL_VERIFY_HOST", &aVerifyHost}};
    // A blank text is not refused; it falls back to its default in TlsSetting. Only text that is
    // set but is no yes/no value is refused, and its trimmed form is what is reported.
    for (const auto &[key, text] : flags)
        if (!text->trimmed().isEmpty() && !SettingFlag(*text))
            return TRefusedTlsFlag{QString::fromLatin1(key), text->trimmed()};
    return std::nullopt;
}

halvora::net::TlsSettings TlsSetting(const QString &aSsl, const QString &aCaFile, const QString &aCertFile,
                                     const QString &aKeyFile, const QString &aVerifyHost)
{
    // Each path is trimmed and turned into file-name bytes with QFile::encodeName. An empty text
    // stays an empty path.
    const auto path = [](const QString &aText) { return QFile::encodeName(aText.trimmed()).toStdString(); };
    halvora::net::TlsSettings tls;
    // An unreadable SSL gives false here. The refusal branch below turns it back on.
    tls.Enabled = SettingFlag(aSsl).value_or(false);
    tls.CaFile = path(aCaFile);
    tls.CertFile = path(aCertFile);
    tls.KeyFile = path(aKeyFile);
    // The host check defaults to on. Only an explicit no-value such as "0" or "off" turns it off.
    tls.VerifyHost = SettingFlag(aVerifyHost).value_or(true);
    if (const auto refused = RefusedTlsFlag(aSsl, aVerifyHost)) {
        // Enabled too, so that a caller that ignores Refusal still never goes plain.
        tls.Enabled = true;
        tls.VerifyHost = true;
        // The text names the refused key and value. For example, SSL set to " maybe " gives
        // "[STOMP] SSL=maybe is not a yes/no value …".
        tls.Refusal = QStringLiteral("[STOMP] %1=%2 is not a yes/no value (1/0, true/false, yes/no, on/off): "
                                     "no connection is opened until it is corrected")
                          .arg(refused->Key, refused->Value)
                          .toStdString();
    }
    return tls;
}
