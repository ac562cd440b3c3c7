// The application's log: every line (ours, MarlLog's and Qt's own messages) is written to standard
// error as one whole line, which start-up may have reopened onto the log file.
#pragma once

#include <QString>
#include <QVariantMap>

// Routes Qt's messages through the line writer. Call once, before anything logs.
void installLogHandler();

// One log line, formatted printf-style. Never pass outside text as the format: appLog("%s", text).
void appLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void appLog(const QString& line);

// A log line prefixed "MARL: ".
void MarlLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A readable one-line rendering of a dictionary for log lines: {key = value; ...}. Values that have
// no text form show their type name.
QString describeMap(const QVariantMap& map);
