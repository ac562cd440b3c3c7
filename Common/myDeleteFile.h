// Deletes a file if it exists, logging each step.
#pragma once

#include <QString>

// YES when the path is gone afterwards (also when there was nothing to delete); NO when the file
// could not be deleted. Never ends the program, whatever the log lines say.
bool myDeleteFile(const QString& path);
