// Media made at test time and the tools that judge it: ffmpeg and ffprobe run from argument
// vectors, a stand-in for the ffmpeg program that writes known frames, and a look at the child
// processes the test process still has.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

#include "ConverterFactory.h"
#include "TestApplication.h"

namespace test {

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray messages;
};

// Runs a tool to its end (at most `limitMs`, then it is killed and the run fails).
inline ToolRun runTool(const QString& program, const QStringList& arguments, int limitMs = 60000) {
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(limitMs)) return run;
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.messages = process.readAllStandardError();
    return run;
}

// A folder of its own in the test process's folder.
inline QString newFolder(const QString& name) {
    static int made = 0;
    const QString path = processFolder() + QString("/%1-%2").arg(name).arg(++made);
    QDir().mkpath(path);
    return path;
}

// A media file made by ffmpeg from lavfi sources; fails the test when ffmpeg does.
inline QString makeMedia(const QString& folder, const QString& name, const QStringList& arguments) {
    const QString path = QDir(folder).filePath(name);
    const ToolRun run =
        runTool("ffmpeg", QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + arguments +
                              QStringList{path});
    EXPECT_EQ(run.exitCode, 0) << run.messages.toStdString();
    return path;
}

// A clip of `seconds` from testsrc at that size and rate.
inline QString makeClip(const QString& folder, const QString& name, int width, int height, double seconds,
                        int rate = 25) {
    return makeMedia(
        folder, name,
        {"-f", "lavfi", "-i",
         QString("testsrc=size=%1x%2:rate=%3:duration=%4").arg(width).arg(height).arg(rate).arg(seconds),
         "-c:v", "mpeg4", "-q:v", "5"});
}

inline QString makeTone(const QString& folder, const QString& name, double seconds) {
    return makeMedia(folder, name,
                     {"-f", "lavfi", "-i", QString("sine=frequency=440:duration=%1").arg(seconds)});
}

// ffprobe's streams (with counted frames) and format.
inline QJsonObject probe(const QString& path) {
    const ToolRun run = runTool(
        "ffprobe", {"-v", "error", "-count_frames", "-show_streams", "-show_format", "-of", "json", path});
    return QJsonDocument::fromJson(run.output).object();
}

// The first stream of that type ("video", "audio"), empty when there is none.
inline QJsonObject probeStream(const QJsonObject& probed, const QString& type) {
    for (const QJsonValue& stream : probed["streams"].toArray())
        if (stream.toObject()["codec_type"].toString() == type) return stream.toObject();
    return {};
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The processes this test process has started and not yet reaped.
inline QStringList childProcesses() {
    QStringList children;
    const QString self = QString::number(getpid());
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        entry.toInt(&number);
        if (!number) continue;
        const QByteArray status = readAll("/proc/" + entry + "/status");
        for (const QByteArray& line : status.split('\n'))
            if (line.startsWith("PPid:") && line.mid(5).trimmed() == self.toUtf8())
                children << entry + " " + QString::fromUtf8(readAll("/proc/" + entry + "/comm")).trimmed();
    }
    return children;
}

// A stand-in for the ffmpeg program, written into its own folder, that logs every argument list
// it gets and acts by the names it is given.
//
// Thumbnail streams (output "*.rgb"), by the input's name "<kind>-<value>-<frames>.<ext>":
// "solid" writes <frames> frames of the byte <value> (0 frames: until the reader leaves), "slow"
// the same a frame every 20 ms, "fail" ends with status 1 before opening its output, "hang"
// sleeps without opening it. The frame size is the scale=W:H of its filter graph.
// Encoder runs (raw video input), by the output's name: "copy-*" copies the frames into the
// output, "fail-*" ends with status 1 at once, "failafter-*" reads every frame and ends with
// status 1, "empty-*" reads every frame and writes nothing, "hang-*" sleeps without opening.
// Other conversions, by the input's name: "hang-*" sleeps, "fail-*" ends with status 1, any other
// writes a small file at the output.
class FakeFFmpeg {
public:
    FakeFFmpeg() : folder(newFolder("fake-ffmpeg")) {
        QFile script(program());
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(kScript);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }

    QString program() const { return folder + "/ffmpeg"; }

    // Converters that run this stand-in.
    ConverterFactory factory() const {
        const std::string path = QFile::encodeName(program()).toStdString();
        return [path](ConverterDelegate* delegate) {
            auto converter = std::make_unique<ConverterInterface>(delegate);
            converter->setFFmpegPath(path);
            return converter;
        };
    }

    // Every argument list so far, in the order the runs started.
    QList<QStringList> calls() const {
        QList<QStringList> lists;
        for (const QByteArray& line : readAll(folder + "/calls.log").split('\n')) {
            if (line.isEmpty()) continue;
            QStringList arguments;
            for (const QJsonValue& value : QJsonDocument::fromJson(line).array())
                arguments << value.toString();
            lists << arguments;
        }
        return lists;
    }

    // The argument list whose output (its last argument) ends with `suffix`.
    QStringList callWithOutput(const QString& suffix) const {
        for (const QStringList& arguments : calls())
            if (!arguments.isEmpty() && arguments.last().endsWith(suffix)) return arguments;
        return {};
    }

private:
    static constexpr const char* kScript = R"PY(#!/usr/bin/python3
import json, os, re, sys, time

args = sys.argv[1:]
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "calls.log"), "a") as log:
    log.write(json.dumps(args) + "\n")

def path_of(argument):
    return argument[5:] if argument.startswith("file:") else argument

def write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]

def leave(status, text):
    sys.stderr.write(text + "\n")
    sys.exit(status)

inputs = [path_of(args[i + 1]) for i, a in enumerate(args[:-1]) if a == "-i"]
output = path_of(args[-1])
first_input = args.index("-i")
raw_input = any(args[i] == "-f" and args[i + 1] == "rawvideo" for i in range(first_input))

try:
    if output.endswith(".rgb"):
        kind, value, frames = os.path.basename(inputs[0]).split(".")[0].split("-")[:3]
        if kind == "fail":
            leave(1, "cannot read the movie")
        if kind == "hang":
            time.sleep(600)
        graph = args[args.index("-vf") + 1]
        width, height = map(int, re.search(r"scale=(\d+):(\d+)", graph).groups())
        frame = bytes([int(value)]) * (width * height * 3)
        count = int(frames)
        fd = os.open(output, os.O_WRONLY)
        written = 0
        while count == 0 or written < count:
            write_all(fd, frame)
            written += 1
            if kind == "slow":
                time.sleep(0.02)
        os.close(fd)
    elif raw_input:
        kind = os.path.basename(output).split("-")[0]
        if kind == "fail":
            leave(1, "cannot encode")
        if kind == "hang":
            time.sleep(600)
        with open(inputs[0], "rb") as source:
            data = source.read()
        if kind == "failafter":
            leave(1, "encoding failed")
        if kind == "copy":
            with open(output, "wb") as target:
                target.write(data)
    else:
        kind = os.path.basename(inputs[0]).split("-")[0]
        if kind == "hang":
            time.sleep(600)
        if kind == "fail":
            leave(1, "cannot convert")
        with open(output, "wb") as target:
            target.write(b"converted" * 100)
except BrokenPipeError:
    leave(1, "Broken pipe")
)PY";

    QString folder;
};

} // namespace test
