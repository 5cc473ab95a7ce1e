/*
 * Table-driven tests for the argument parser, the mode and service delay chosen from the first
 * argument, the argument vector used to restart a program, the settings reader with its defaults,
 * and the usage text. Each failure is labelled with its input.
 */
#include "supervisor/uSkorvexArguments.h"
#include "supervisor/uSkorvexSettings.h"
#include "supervisor/uSkorvexWork.h"
#include "supervisor/uUsage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Keywords match in any case but only as whole arguments. DIR= sets the restart folder, adding the
// trailing separator when it is missing, while everything after PARAM= is the parameter, even when
// it holds dir=, '=' or spaces, and in either order. Without DIR= the folder is the own folder
// passed in. NOW counts right after the name but not after a delay argument.
TEST(SkorvexArguments, ReadsEveryFormInAnyCase)
{
    const QString own = QStringLiteral("/opt/skorvex/");
    const struct {
        QStringList arguments;
        QString dir, param;
        bool hide, restart, now;
    } cases[] = {
        {{"halvora"}, own, "", false, false, false},
        {{"halvora", "restart", "DIR=/opt/halvora", "PARAM=x"}, "/opt/halvora/", "x", false, true, false},
        {{"halvora", "Restart", "dir=/opt/halvora/", "hide"}, "/opt/halvora/", "", true, true, false},
        // The station passes its own dir= argument on: that is a parameter,
        // not the restart folder.
        {{"halvora", "restart", "DIR=/opt/h/", "PARAM=dir=/data/cfg/"},
         "/opt/h/",
         "dir=/data/cfg/",
         false,
         true,
         false},
        {{"halvora", "PARAM=dir=/data/", "DIR=/opt/h"}, "/opt/h/", "dir=/data/", false, false, false},
        // Only whole arguments count for HIDE and RESTART.
        {{"halvora", "hidden", "norestart", "4000"}, own, "", false, false, false},
        {{"x.service", "NOW"}, own, "", false, false, true},
        {{"x.service", "4000", "now"}, own, "", false, false, false},
        {{"x", "PARAM=a=b c"}, own, "a=b c", false, false, false},
    };
    for (const auto &c : cases) {
        const TSkorvexArguments parsed = ParseSkorvexArguments(c.arguments, own);
        const std::string label = c.arguments.join(u' ').toStdString();
        // prog is always the first argument, unchanged.
        EXPECT_EQ(parsed.prog, c.arguments.first()) << label;
        EXPECT_EQ(parsed.dir, c.dir) << label;
        EXPECT_EQ(parsed.param, c.param) << label;
        EXPECT_EQ(parsed.isHide, c.hide) << label;
        EXPECT_EQ(parsed.isRestart, c.restart) << label;
        EXPECT_EQ(parsed.isNow, c.now) << label;
    }
}

// Names ending in .kill in any case, or in .kill.txt, select a list file; .exe names and
// apollo-mybroker are service names, and service.kill is a service name despite its .kill ending.
// Of the service names here, only ZTXAgent.exe does not wait.
TEST(SkorvexArguments, NameSelectsTheModeAndTheServiceDelay)
{
    const struct {
        const char *name;
        TSkorvexMode mode;
        bool waits;
    } cases[] = {
        {"halvora", TSkorvexMode::ProcessName, false},
        {"tasks.KILL", TSkorvexMode::ListFile, false},
        {"tasks.kill.txt", TSkorvexMode::ListFile, false},
        {"ZTXAgent.exe", TSkorvexMode::ServiceName, false},
        {"MyService.exe", TSkorvexMode::ServiceName, true},
        {"apollo-mybroker", TSkorvexMode::ServiceName, true},
        {"service.kill", TSkorvexMode::ServiceName, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ModeForName(QString::fromUtf8(c.name)), c.mode) << c.name;
        // The own folder plays no part in the delay, so an empty one is passed.
        EXPECT_EQ(WaitsBeforeServiceHandling(ParseSkorvexArguments({QString::fromUtf8(c.name)}, {})), c.waits)
            << c.name;
    }
}

// Folder and name are joined into one element with their spaces kept, and the parameter stays a
// single element with its quotes untouched. HIDE is appended last when isHide is set, and an empty
// param adds no element.
TEST(SkorvexArguments, RestartVectorKeepsFolderAndParameterWhole)
{
    TSkorvexArguments arguments;
    arguments.prog = QStringLiteral("halvora");
    arguments.dir = QStringLiteral("/opt/my station/");
    EXPECT_EQ(TSkorvexWork::RestartArgumentVector(arguments), QStringList{"/opt/my station/halvora"});
    arguments.param = QStringLiteral("dir=\"/data/my cfg/\" 'x'");
    arguments.isHide = true;
    EXPECT_EQ(TSkorvexWork::RestartArgumentVector(arguments),
              (QStringList{"/opt/my station/halvora", "dir=\"/data/my cfg/\" 'x'", "HIDE"}));
}

// A missing file gives StartSec 3, the temp folder /quenby/temp and a non-empty Apollo command.
// StartSec of 0 or non-numeric falls back to 3, section and key names match in any case with
// spaces around '=', StartSec in another section is ignored, and the ApolloService value is kept
// whole, spaces and backslashes included.
TEST(SkorvexSettings, DefaultsApplyForMissingFileKeysAndZero)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Skorvex.ini"));
    const TSkorvexSettings defaults = ReadSkorvexSettings(path);
    EXPECT_EQ(defaults.fTimeStart, 3);
    EXPECT_EQ(defaults.TempFolder, QStringLiteral("/quenby/temp"));
    EXPECT_FALSE(defaults.fApollo.isEmpty());

    const struct {
        const char *content;
        int startSec;
        const char *apollo;
    } cases[] = {
        {"[service]\nStartSec=0\n", 3, nullptr},
        {"[service]\nStartSec=abc\n", 3, nullptr},
        {"[SERVICE]\nstartsec = 7\nApolloService=C:\\apache\\bin\\apollo.exe\n", 7, "C:\\apache\\bin\\apollo.exe"},
        {"[other]\nStartSec=9\n[service]\nApolloService=/opt/apollo ctl\n", 3, "/opt/apollo ctl"},
    };
    for (const auto &c : cases) {
        QFile file(path);
        // Truncate makes each case's content replace the previous case's in the same file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        const TSkorvexSettings settings = ReadSkorvexSettings(path);
        EXPECT_EQ(settings.fTimeStart, c.startSec) << c.content;
        // A case without an apollo value expects the default read from the missing file.
        EXPECT_EQ(settings.fApollo, c.apollo ? QString::fromUtf8(c.apollo) : defaults.fApollo) << c.content;
    }
}

// The usage is eight lines separated by carriage returns, with no line feeds at all; its first,
// third and seventh lines are pinned exactly.
TEST(SkorvexUsage, IsEightLinesJoinedByCarriageReturns)
{
    const QStringList lines = SkorvexUsageText().split(u'\r');
    ASSERT_EQ(lines.size(), 8);
    EXPECT_FALSE(SkorvexUsageText().contains(u'\n'));
    EXPECT_EQ(lines[0],
              QStringLiteral("Skorvex vers 1.3: <processo da rimuovere> <tempo attesa millisec "
                             "(1000=1 sec)(opzionale)> <restart (scrittaopzionale x riavvio)> "
                             "<PARAM=parametro) <DEP=directory>"));
    EXPECT_EQ(lines[2], QStringLiteral("la rimozione del task in modo da essere certi che non è più presente"));
    EXPECT_EQ(lines[6],
              QStringLiteral("es. \"Skorvex Pallicon.exe 4000\" oppure "
                             "\"Skorvex Pallicon.exe restart DIR=c:\\quenby\\\" "));
}
