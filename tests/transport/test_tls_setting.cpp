// How the TLS setting texts read: a slip in the file must neither turn TLS on
// half-configured nor turn the host check off.
#include "transport/TlsSetting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TlsSettingTest, OnlyExactValuesChangeTheDefaults)
{
    const struct {
        QString ssl, verifyHost;
        bool enabled, verifies;
    } cases[] = {
        {u""_s, u""_s, false, true},     {u"0"_s, u"1"_s, false, true}, {u" 1 "_s, u""_s, true, true},
        {u"yes"_s, u""_s, false, true},  {u"2"_s, u""_s, false, true},  {u"1"_s, u" 0"_s, true, false},
        {u"1"_s, u"no"_s, true, true},   {u"1"_s, u"false"_s, true, true},
    };
    for (const auto &c : cases) {
        const auto tls = TlsSetting(c.ssl, {}, {}, {}, c.verifyHost);
        EXPECT_EQ(tls.Enabled, c.enabled) << c.ssl.toStdString();
        EXPECT_EQ(tls.VerifyHost, c.verifies) << c.verifyHost.toStdString();
    }
    const auto files = TlsSetting(u"1"_s, u" /etc/ca.pem "_s, u"/etc/s.pem"_s, u"/etc/s.key\t"_s, {});
    EXPECT_EQ(files.CaFile, "/etc/ca.pem");
    EXPECT_EQ(files.CertFile, "/etc/s.pem");
    EXPECT_EQ(files.KeyFile, "/etc/s.key");
}
