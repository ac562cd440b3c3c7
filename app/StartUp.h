// The program's first steps, before the application object exists.
#pragma once

#include <QString>

// Ignores SIGPIPE for the whole process (a write to a closed pipe then fails instead of ending the
// program), deletes the log file at `logPath` when it is larger than 300000 bytes, and reopens
// standard error onto it in append mode when it can be opened, so that every later log line of the
// process lands there; else standard error stays as it was.
void startUp(const QString& logPath);
