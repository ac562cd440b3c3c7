// The application's log: every line (ours, MarlLog's and Qt's own messages) is written to standard
// error as one whole line, which start-up may have reopened onto the log file.
#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QVariantMap>

// Every ffmpeg run of the converters is logged with this line, the command line as a POSIX shell
// reads it back, so that a run can be repeated by hand or timed on its own.
inline constexpr char kToolCommandLog[] = "Running %s";

// Routes Qt's messages through the line writer, and logs the converters' ffmpeg runs. Call once,
// before anything logs.
void installLogHandler();

// An argument vector as one POSIX shell command line: each argument that holds anything but
// letters, digits and "%+,-./:=@_" in single quotes.
QString shellCommandLine(const std::vector<std::string>& argv);

// One log line, formatted printf-style. Never pass outside text as the format: appLog("%s", text).
void appLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void appLog(const QString& line);

// A log line prefixed "MARL: ".
void MarlLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A readable one-line rendering of a dictionary for log lines: {key = value; ...}. Values that have
// no text form show their type name.
QString describeMap(const QVariantMap& map);
