#include "platform/identity/MachineIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// An interface folder as sysfs shows it; physical ones have a device entry.
void addInterface(const QTemporaryDir &root, const QString &name, const QByteArray &address, bool physical)
{
    if (physical)
        QDir().mkpath(root.filePath(name + "/device"));
    else
        QDir().mkpath(root.filePath(name));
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

    EXPECT_EQ(platform::identity::PhysicalAdapterMacs(root.path()),
              QStringList({"00:1A:2B:3C:4D:5E", "", "A4:B1:C2:D3:E4:F5"}));
    EXPECT_TRUE(platform::identity::PhysicalAdapterMacs(root.filePath("missing")).isEmpty());
}

TEST(MachineIdentity, ReadersTrimAndAnswerEmptyWhenUnreadable)
{
    QTemporaryDir root;
    writeFile(root.filePath("machine-id"), "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    EXPECT_EQ(platform::identity::MachineId(root.filePath("machine-id")), "3d1219c7c4c5404aaa1f6d2a48adfda4");
    EXPECT_EQ(platform::identity::ProductUuid(root.filePath("absent")), "");
    EXPECT_FALSE(platform::identity::ExecutablePath().isEmpty());
}
