// A workspace that records what it was asked to open and reveal instead of asking the desktop.
#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include "WorkspaceService.h"

namespace test {

class FakeWorkspace : public WorkspaceService {
public:
    bool openURL(const QUrl& url) override {
        opened << url;
        return true;
    }
    bool revealFile(const QString& path) override {
        revealed << path;
        return true;
    }

    QList<QUrl> opened;
    QStringList revealed;
};

} // namespace test
