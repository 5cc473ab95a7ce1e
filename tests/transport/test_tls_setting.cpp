// How the TLS setting texts read: every usual yes/no spelling counts, and a
// slip in the file must neither send the login in clear nor turn the host
// check off: it opens no connection at all.
#include "transport/TlsSetting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Runs TlsSetting and RefusedTlsFlag over one table of SSL and SSL_VERIFY_HOST texts. Each
// accepted spelling must give the expected Enabled and VerifyHost flags. Each refused text must
// leave TLS on with the host check on, and must be named twice: as key and trimmed value by
// RefusedTlsFlag, and as "Key=Value" inside the setting's Refusal text. A last check passes padded
// file paths and expects them trimmed.
TEST(TlsSettingTest, EveryYesNoSpellingReadsAndAnythingElseIsRefused)
{
    // An empty ssl reads as off while an empty verifyHost reads as on. Every refused row expects
    // enabled and verifies both true, so a bad text in either key still leaves TLS on with the
    // host check on.
    const struct {
        QString ssl, verifyHost;
        bool enabled, verifies;
        QString refusedKey; // empty when the texts read
    } cases[] = {
        {u""_s, u""_s, false, true, {}},
        {u"1"_s, u""_s, true, true, {}},
        {u" true "_s, u"\t0"_s, true, false, {}},
        {u"Yes"_s, u"NO"_s, true, false, {}},
        {u"ON"_s, u"off"_s, true, false, {}},
        {u"TRUE"_s, u"False"_s, true, false, {}},
        {u"0"_s, u"1"_s, false, true, {}},
        {u"false"_s, u"yes"_s, false, true, {}},
        {u"no"_s, u"On"_s, false, true, {}},
        {u"oFF"_s, u"true"_s, false, true, {}},
        {u"2"_s, u""_s, true, true, u"SSL"_s},
        {u"y"_s, u"0"_s, true, true, u"SSL"_s},
        {u"enabled"_s, u""_s, true, true, u"SSL"_s},
        {u"1 0"_s, u""_s, true, true, u"SSL"_s},
        {u"0"_s, u"nope"_s, true, true, u"SSL_VERIFY_HOST"_s},
        {u"1"_s, u"-1"_s, true, true, u"SSL_VERIFY_HOST"_s},
    };
    for (const auto &c : cases) {
        // Both texts are joined with '|' so a failing row reports which pair it was, e.g. " true
        // |\t0".
        const std::string label = (c.ssl + u'|' + c.verifyHost).toStdString();
        // The three empty arguments are the CA, certificate and key paths, which the table rows do
        // not use.
        const auto tls = TlsSetting(c.ssl, {}, {}, {}, c.verifyHost);
        EXPECT_EQ(tls.Enabled, c.enabled) << label;
        EXPECT_EQ(tls.VerifyHost, c.verifies) << label;
        const auto refused = RefusedTlsFlag(c.ssl, c.verifyHost);
        EXPECT_EQ(refused.has_value(), !c.refusedKey.isEmpty()) << label;
        // Refusal must be non-empty exactly when RefusedTlsFlag names a key, so the two functions
        // cannot disagree on a row.
        EXPECT_EQ(!tls.Refusal.empty(), !c.refusedKey.isEmpty()) << label;
        if (refused) {
            EXPECT_EQ(refused->Key, c.refusedKey) << label;
            // Only the surrounding blanks are trimmed, so "1 0" is reported whole; the SSL row "1
            // 0" shows that a value with an inner blank is refused rather than read by its first
            // word.
            const QString value = c.refusedKey == u"SSL"_s ? c.ssl.trimmed() : c.verifyHost.trimmed();
            EXPECT_EQ(refused->Value, value) << label;
            // The message must carry the pair as written, e.g. "SSL_VERIFY_HOST=-1" for the last
            // row.
            EXPECT_NE(tls.Refusal.find((c.refusedKey + u'=' + value).toStdString()), std::string::npos) << tls.Refusal;
        }
    }
    // Leading and trailing blanks and tabs are cut from the paths, as the three checks below show,
    // and the empty verifyHost keeps the default.
    const auto files = TlsSetting(u"1"_s, u" /etc/ca.pem "_s, u"/etc/s.pem"_s, u"/etc/s.key\t"_s, {});
    EXPECT_EQ(files.CaFile, "/etc/ca.pem");
    EXPECT_EQ(files.CertFile, "/etc/s.pem");
    EXPECT_EQ(files.KeyFile, "/etc/s.key");
}
