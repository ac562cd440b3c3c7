// The real DVD readers that judge a disc the application made: lsdvd, and small programs over
// libdvdread and libdvdnav, built at test time from their C sources and kept in the build tree.
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "MediaFiles.h"

namespace test {

// The repository's root, from where this header lies (Common/tests/).
inline QString sourceRoot() {
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../..");
}

// The program built from `source` (relative to the repository) against the pkg-config packages.
inline QString judgeProgram(const QString& source, const QStringList& packages) {
    const QString path = QDir(sourceRoot()).absoluteFilePath(source);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex().left(12);
    const QString folder = QStringLiteral(MARL_TEST_DATA_DIR) + "/judges";
    QDir().mkpath(folder);
    const QString program = folder + '/' + QFileInfo(path).baseName() + '-' + hash;
    if (QFileInfo(program).isExecutable()) return program;

    const ToolRun flags = runTool("pkg-config", QStringList{"--cflags", "--libs"} + packages);
    if (flags.exitCode != 0) return {};
    const QString partial = program + ".making" + QString::number(getpid());
    QStringList arguments{"-O1", "-o", partial, path};
    arguments += QString::fromUtf8(flags.output).simplified().split(' ', Qt::SkipEmptyParts);
    const ToolRun built = runTool("cc", arguments);
    if (built.exitCode != 0) return {};
    QFile::rename(partial, program);
    QFile::remove(partial);
    return program;
}

// Plays the disc to its menu and activates `button`, which must play title `button` and come back.
inline ToolRun playButton(const QString& disc, int button) {
    const QString player = judgeProgram("framework/tests/checkers/dvd_play.c", {"dvdnav"});
    if (player.isEmpty()) return {};
    return runTool(player, {disc, QString::number(button)});
}

inline ToolRun menuStreams(const QString& disc) {
    const QString program = judgeProgram("Common/tests/checkers/menu_streams.c", {"dvdread"});
    if (program.isEmpty()) return {};
    return runTool(program, {disc});
}

} // namespace test
