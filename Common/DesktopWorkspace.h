// The workspace of the running desktop: QDesktopServices for web pages, the file manager's
// org.freedesktop.FileManager1 "ShowItems" call for revealing a file, and the file's folder opened
// where no file manager answers that call.
#pragma once

#include "WorkspaceService.h"

class DesktopWorkspace : public WorkspaceService {
public:
    bool openURL(const QUrl& url) override;
    bool revealFile(const QString& path) override;
};
