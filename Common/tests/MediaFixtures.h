// Folder trees, iTunes library files and settings files for the media browser's tests, made in a
// temporary folder at test time.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "TestApplication.h"

namespace test {

class MediaTree {
public:
    MediaTree() : folder(processFolder() + "/media-XXXXXX") {}

    QString path(const QString& relative = QString()) const {
        return relative.isEmpty() ? folder.path() : folder.filePath(relative);
    }
    // Makes the folder and any parents.
    QString dir(const QString& relative) const {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    // Writes a small file, making its folder first.
    QString file(const QString& relative, const QByteArray& content = "x") const {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile out(full);
        if (out.open(QIODevice::WriteOnly)) out.write(content);
        return full;
    }
    // A symbolic link at `relative` pointing to `target` (absolute or relative to the link).
    QString link(const QString& target, const QString& relative) const {
        QFile::link(target, path(relative));
        return path(relative);
    }

private:
    QTemporaryDir folder;
};

// The names of a list of items or folders, in order.
template <typename List> QStringList namesOf(const List& list) {
    QStringList names;
    for (const auto& entry : list)
        names << entry->name();
    return names;
}

} // namespace test
