#include "Workspace.h"

#include "DesktopWorkspace.h"

namespace {

WorkspaceService*& replacement() {
    static WorkspaceService* instance = nullptr;
    return instance;
}

} // namespace

WorkspaceService& Workspace::shared() {
    static DesktopWorkspace desktop;
    return replacement() ? *replacement() : desktop;
}

void Workspace::setShared(WorkspaceService* newReplacement) { replacement() = newReplacement; }
