/*
 * Checks the installation identifier and what it rests on: how MAC addresses are joined, that the
 * identifier is the lowercase hex MD5 of executable path, machine id and joined MACs, that starts
 * as root and as another user print one value, the MD5 helper, and how status codes map to image
 * names.
 */
#include "identity/uBRNUtility.h"
#include "identity/uUtils.h"
#include "platform/identity/MachineIdentity.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

TEST(BRNUtility, JoinsMacAddressesLikeTheAdapterQuery)
{
    // Empty entries before the first non-empty one are dropped, later ones stay as empty fields:
    // {"A","","B"} gives "A--B" and {"A",""} gives "A-".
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

TEST(BRNUtility, UniqueIdIsMd5OfPathMachineAndMacs)
{
    namespace id = platform::identity;
    const QString uniqueId = TBRNUtility::GetUniqueId();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(uniqueId).hasMatch()) << uniqueId.toStdString();
    // The three parts are concatenated without separators before hashing.
    EXPECT_EQ(uniqueId, TBRNUtility::Md5Hex(id::ExecutablePath() + id::MachineId() + TBRNUtility::GetMACAddresses()));
    EXPECT_TRUE(id::ExecutablePath().endsWith("/test_identity"));
}

// The same installation started by root and by an ordinary user, twice each.
TEST(BRNUtility, UniqueIdIsTheSameAtEveryStartWhoeverStarts)
{
    // Starting the child as another user needs root, so other runs skip.
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting the program as another user needs root";
    const auto startPrinter = [](bool asNobody) {
        QProcess printer;
        if (asNobody) {
            // Runs in the child before exec: groups, then group id, then user id, because after
            // setuid the right to change them is gone. A failed switch, a non-zero exit or a 10 s
            // timeout makes startPrinter return an empty string, which fails the comparison with
            // root's value.
            printer.setChildProcessModifier([] {
                constexpr gid_t nogroup = 65534;
                constexpr uid_t nobody = 65534;
                if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
                    ::_exit(111);
            });
        }
        printer.start(QStringLiteral(UNIQUE_ID_PRINTER), {});
        if (!printer.waitForFinished(10000) || printer.exitStatus() != QProcess::NormalExit || printer.exitCode() != 0)
            return QString();
        return QString::fromUtf8(printer.readAllStandardOutput()).trimmed();
    };
    const QString asRoot = startPrinter(false);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(asRoot).hasMatch()) << asRoot.toStdString();
    EXPECT_EQ(startPrinter(true), asRoot);
    EXPECT_EQ(startPrinter(false), asRoot);
    EXPECT_EQ(startPrinter(true), asRoot);
}

TEST(BRNUtility, Md5MatchesPublishedVectors)
{
    EXPECT_EQ(TBRNUtility::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(TBRNUtility::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // This digest pins which bytes a non-ASCII QString is hashed as.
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
