#include "identity/uBRNUtility.h"
#include "identity/uUtils.h"
#include "platform/identity/MachineIdentity.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(BRNUtility, JoinsMacAddressesLikeTheAdapterQuery)
{
    const struct {
        QStringList macs;
        const char *joined;
    } cases[] = {
        {{"A", "B"}, "A-B"},
        {{"", "B"}, "B"},
        {{"A", ""}, "A-"},
        {{"A", "", "B"}, "A--B"},
        {{"", "", "C", "D"}, "C-D"},
        {{}, ""},
        {{"", ""}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TBRNUtility::JoinMACAddresses(c.macs), QString::fromLatin1(c.joined))
            << c.macs.join('|').toStdString();
}

TEST(BRNUtility, UniqueIdIsMd5OfPathMachineProductAndMacs)
{
    namespace id = platform::identity;
    const QString uniqueId = TBRNUtility::GetUniqueId();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(uniqueId).hasMatch()) << uniqueId.toStdString();
    EXPECT_EQ(uniqueId, TBRNUtility::GetUniqueId()); // same installation, same identifier
    EXPECT_EQ(uniqueId, TBRNUtility::Md5Hex(id::ExecutablePath() + id::MachineId() + id::ProductUuid()
                                            + TBRNUtility::GetMACAddresses()));
    EXPECT_TRUE(id::ExecutablePath().endsWith("/test_identity"));
}

TEST(BRNUtility, Md5MatchesPublishedVectors)
{
    EXPECT_EQ(TBRNUtility::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(TBRNUtility::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(TBRNUtility::Md5Hex(QString::fromUtf8("ä")), "8419b71c87a225a2c70b50486fbee545");
}

TEST(Utils, ImageStatusByCode)
{
    const struct {
        int code;
        const char *image;
    } cases[] = {{100, "BED_OK"}, {500, "BED_ERROR"}, {200, "BED_WARNING"}, {0, "BED_WARNING"}, {-1, "BED_WARNING"}};
    for (const auto &c : cases)
        EXPECT_EQ(TUtils::GetImageStatus(c.code), QString::fromLatin1(c.image)) << c.code;
}
