/*
 * Tests the machine-identity helpers against fake sysfs-style interface folders and machine-id
 * files built in temporary directories. Each file is written with chosen permission bits, because
 * the expectations count a source only when others may read it. PhysicalAdapterMacs is expected to
 * list only interfaces that have a device entry, sorted by name and upper-cased, with an empty
 * string where the address cannot be read. MachineId is expected to return the first file in list
 * order that is world-readable and non-empty.
 */
#include "platform/identity/MachineIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders, writes the content, then sets the mode. The default mode is readable
// by owner, group and others, the case in which the identity code uses the file. ASSERT_TRUE in a
// void helper only returns from this helper, not from the calling test.
void writeFile(const QString &path, const QByteArray &content,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // The mode is set last, so the file gets exactly the chosen bits whatever umask applied when
    // it was created.
    ASSERT_TRUE(f.setPermissions(permissions));
}

// The three levels the tests use; only Everyone includes ReadOther, the bit that decides whether a
// source counts.
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions GroupToo = OwnerOnly | QFile::ReadGroup;
constexpr QFile::Permissions Everyone = GroupToo | QFile::ReadOther;

// An interface folder as sysfs shows it; physical ones have a device entry.
void addInterface(const QTemporaryDir &root, const QString &name, const QByteArray &address, bool physical)
{
    // The "device" subfolder is what marks an interface as physical; lo and br0 below get none.
    if (physical)
        QDir().mkpath(root.filePath(name + "/device"));
    else
        QDir().mkpath(root.filePath(name));
    // A null array writes no address file, which models an unreadable address; an empty but
    // non-null array would still write an empty file.
    if (!address.isNull())
        writeFile(root.filePath(name + "/address"), address);
}

} // namespace

TEST(MachineIdentity, PhysicalAdaptersOnlyInNameOrder)
{
    QTemporaryDir root;
    addInterface(root, "lo", "00:00:00:00:00:00\n", false);
    addInterface(root, "wlan0", "a4:b1:c2:d3:e4:f5\n", true);
    addInterface(root, "eth0", "00:1a:2b:3c:4d:5e\n", true);
    addInterface(root, "br0", "02:42:ac:11:00:02\n", false);
    addInterface(root, "eth1", QByteArray(), true); // address unreadable

    // Expected order is eth0, eth1, wlan0: sorted by name, lo and br0 dropped, letters
    // upper-cased, and eth1 kept as an empty entry because it has no address file.
    EXPECT_EQ(platform::identity::PhysicalAdapterMacs(root.path()),
              QStringList({"00:1A:2B:3C:4D:5E", "", "A4:B1:C2:D3:E4:F5"}));
    // A root folder that does not exist yields an empty list rather than an error.
    EXPECT_TRUE(platform::identity::PhysicalAdapterMacs(root.filePath("missing")).isEmpty());
}

// Root could read every one of these files, a nurse's account only some; the
// identifier must come out the same for both, so only world-readable ones count.
TEST(MachineIdentity, OnlyWorldReadableSourcesCount)
{
    // Each case sets the modes of the two files; the expected result is the first one others can
    // read, or empty when neither can, since group read alone is not enough.
    const struct {
        QFile::Permissions first, second;
        const char *machineId;
    } cases[] = {
        {Everyone, Everyone, "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {OwnerOnly, Everyone, "0bd1b6a3f2b24f4c9e7c1d2e3f405162"},
        {GroupToo, OwnerOnly, ""},
    };
    for (const auto &c : cases) {
        QTemporaryDir root;
        writeFile(root.filePath("etc/machine-id"), "3d1219c7c4c5404aaa1f6d2a48adfda4\n", c.first);
        writeFile(root.filePath("dbus/machine-id"), "0bd1b6a3f2b24f4c9e7c1d2e3f405162\n", c.second);
        EXPECT_EQ(platform::identity::MachineId({root.filePath("etc/machine-id"), root.filePath("dbus/machine-id")}),
                  QString::fromLatin1(c.machineId));
    }

    QTemporaryDir net;
    addInterface(net, "eth0", "00:1a:2b:3c:4d:5e\n", true);
    addInterface(net, "eth1", "a4:b1:c2:d3:e4:f5\n", true);
    // eth0's address is made owner-only after creation; it still holds its place in the list, as
    // an empty entry.
    ASSERT_TRUE(QFile::setPermissions(net.filePath("eth0/address"), OwnerOnly));
    EXPECT_EQ(platform::identity::PhysicalAdapterMacs(net.path()), QStringList({"", "A4:B1:C2:D3:E4:F5"}));

    QTemporaryDir empty;
    // A file holding only a newline counts as no identifier, and the absent first path is passed
    // over without error.
    writeFile(empty.filePath("machine-id"), "\n");
    EXPECT_EQ(platform::identity::MachineId({empty.filePath("absent"), empty.filePath("machine-id")}), "");
    // ExecutablePath is only checked to return something non-empty.
    EXPECT_FALSE(platform::identity::ExecutablePath().isEmpty());
}
