// The kept font measures go safely at exit whichever goes first, the
// application object or the main thread's locals. A use after free shows
// under the sanitizer build (HALVORA_SANITIZE) as a failed exit.
#include <QProcess>

#include <gtest/gtest.h>

TEST(MarkupMeasures, LetGoWhicheverGoesFirstAtExit)
{
    for (const char *order : {"stack", "static"}) {
        SCOPED_TRACE(order);
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(MARKUP_TEARDOWN),
                      {QString::fromLatin1(order), QStringLiteral("-platform"), QStringLiteral("offscreen")});
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(program.readAll());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("Sanitizer"))) << output.toStdString();
    }
}
