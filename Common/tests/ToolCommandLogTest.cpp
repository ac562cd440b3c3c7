// The converters' ffmpeg runs in the log, as command lines a shell runs again unchanged.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "ConverterInterface.h"
#include "LogCapture.h"
#include "MarlLog.h"
#include "TestApplication.h"

namespace {

// The words a POSIX shell makes of a command line.
QStringList shellWords(const QString& line) {
    QProcess shell;
    shell.start("/bin/sh", {"-c", "set -- " + line + "; printf '%s\\0' \"$@\""});
    EXPECT_TRUE(shell.waitForFinished(10000));
    QStringList words = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(0));
    words.removeLast(); // after the last terminator
    return words;
}

} // namespace

TEST(ToolCommandLog, EveryArgumentComesBackFromTheShellAsItWas) {
    test::application();
    const std::vector<std::string> argv{"ffmpeg",
                                        "plain",
                                        "",
                                        "a b",
                                        "it's",
                                        "'",
                                        "$HOME",
                                        "`id`",
                                        "back\\slash",
                                        "semi;colon",
                                        "*",
                                        "\xC3\xBCn\xC3\xAF",
                                        "-vf",
                                        "scale=1:2,pad=720:480:(ow-iw)/2:(oh-ih)/2:black",
                                        "new\nline",
                                        "file:/tmp/x y/MENU.VOB"};
    QStringList expected;
    for (const std::string& argument : argv)
        expected << QString::fromStdString(argument);
    EXPECT_EQ(shellWords(shellCommandLine(argv)), expected);
    EXPECT_EQ(shellCommandLine({"ffmpeg", "-i", "file:/a/b.mp4", "-b:v", "3500k"}),
              "ffmpeg -i file:/a/b.mp4 -b:v 3500k")
        << "plain words stay unquoted";
}

TEST(ToolCommandLog, TheLogHandlerLogsEachFFmpegRunOfTheConverters) {
    test::application();
    QTemporaryDir folder;
    const QString odd = folder.filePath("it's here");
    ASSERT_TRUE(QDir().mkpath(odd));
    const std::string input = QFile::encodeName(odd + "/absent.rgb").toStdString();
    const std::string output = QFile::encodeName(odd + "/MENU.VOB").toStdString();

    installLogHandler();
    QStringList lines;
    {
        test::LogCapture log;
        ConverterInterface converter;
        ASSERT_TRUE(converter.startFFMPEG({"-f", "rawvideo", "-s", "720x480", "-i", input, "-y", output}));
        EXPECT_TRUE(converter.waitFFMPEG().has_value()) << "the input is absent";
        lines = log.lines();
    }
    ConverterInterface::setCommandLog({});
    qInstallMessageHandler(nullptr);

    const QString prefix = QString::fromLatin1(kToolCommandLog).section('%', 0, 0);
    const QStringList runs = lines.filter(prefix);
    ASSERT_EQ(runs.size(), 1) << lines.join('\n').toStdString();
    const QStringList words = shellWords(runs.front().mid(runs.front().indexOf(prefix) + prefix.size()));
    ASSERT_FALSE(words.isEmpty());
    EXPECT_EQ(words.front(), "ffmpeg");
    EXPECT_TRUE(words.contains("file:" + QString::fromStdString(input))) << words.join(' ').toStdString();
    EXPECT_EQ(words.back(), "file:" + QString::fromStdString(output));
}
