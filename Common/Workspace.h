// The desktop's services the application hands work to, through one shared WorkspaceService:
// the desktop's own unless tests put a fake in its place.
#pragma once

#include "WorkspaceService.h"

class Workspace {
public:
    // The process-wide workspace.
    static WorkspaceService& shared();
    // Puts `replacement` (not owned; it must outlive its use) in place of the desktop's; null
    // puts the desktop's back.
    static void setShared(WorkspaceService* replacement);
};
