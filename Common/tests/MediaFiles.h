// Media files made by ffmpeg at test time, kept in the build tree across test processes and named
// after the recipe that made them, and the real tools that judge what the application writes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace test {

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray messages;
};

// Runs a tool from an argument vector, with a bound against a hang.
inline ToolRun runTool(const QString& program, const QStringList& arguments, int limitMs = 120000) {
    ToolRun result;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        result.messages = "cannot start " + program.toUtf8();
        return result;
    }
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished(5000);
        result.messages = program.toUtf8() + " did not finish";
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    result.messages = process.readAllStandardError();
    return result;
}

// The file ffmpeg makes from `arguments` (inputs and options, no output). Written under a name of
// its own and renamed, so test processes making the same file at once never see half of it.
inline QString makeMedia(const QString& name, const QStringList& arguments) {
    const QByteArray recipe = arguments.join('\n').toUtf8();
    const QString hash = QCryptographicHash::hash(recipe, QCryptographicHash::Sha1).toHex().left(16);
    const QString folder = QStringLiteral(MARL_TEST_DATA_DIR);
    QDir().mkpath(folder);
    const int dot = name.lastIndexOf('.');
    const QString stem = name.left(dot), extension = name.mid(dot);
    const QString path = folder + '/' + stem + '-' + hash + extension;
    if (QFile::exists(path)) return path;
    const QString partial =
        folder + '/' + stem + '-' + hash + ".making" + QString::number(getpid()) + extension;
    QStringList all{"-nostdin", "-hide_banner", "-loglevel", "error"};
    all << arguments << "-y" << partial;
    const ToolRun made = runTool("ffmpeg", all);
    EXPECT_EQ(made.exitCode, 0) << "making " << name.toStdString() << ": " << made.messages.toStdString();
    if (made.exitCode == 0) QFile::rename(partial, path);
    QFile::remove(partial);
    return path;
}

// A 720 × 480 movie at 29.97 fps with a 48 kHz tone, `seconds` long.
inline QString movieWithAudio(int seconds = 2) {
    const QString length = QString::number(seconds);
    return makeMedia("movie-audio.mkv",
                     {"-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001:duration=" + length, "-f",
                      "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + length, "-c:v",
                      "mpeg4", "-q:v", "5", "-c:a", "mp2", "-shortest"});
}

// A tone without any picture.
inline QString audioOnly() {
    return makeMedia("tone.wav", {"-f", "lavfi", "-i", "sine=frequency=660:duration=1"});
}

// A file whose bytes are no media at all.
inline QString notMedia(const QString& folder) {
    const QString path = folder + "/notes.mov";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(4096, 'x'));
    return path;
}

} // namespace test
