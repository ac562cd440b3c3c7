#include "MarlLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include "ApplicationName.h"
#include "ConverterInterface.h"

namespace {

constexpr char kMarlPrefix[] = "MARL: ";

std::mutex& lineLock() {
    static std::mutex lock;
    return lock;
}

// A line of the form the system log call writes: time, program[pid], text. One fwrite per line so
// lines from several threads never interleave.
void writeLine(const QString& text) {
    QByteArray line = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz").toUtf8();
    line += ' ';
    line += kApplicationName;
    line += '[' + QByteArray::number(qint64(getpid())) + "] ";
    line += text.toUtf8();
    line += '\n';
    std::lock_guard guard(lineLock());
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void messageHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    writeLine(message);
}

} // namespace

void installLogHandler() {
    qInstallMessageHandler(messageHandler);
    ConverterInterface::setCommandLog([](const std::vector<std::string>& argv) {
        appLog(kToolCommandLog, shellCommandLine(argv).toUtf8().constData());
    });
}

QString shellCommandLine(const std::vector<std::string>& argv) {
    static constexpr std::string_view kPlain = "%+,-./:=@_";
    QByteArray line;
    for (const std::string& argument : argv) {
        if (!line.isEmpty()) line += ' ';
        const bool plain = !argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   kPlain.find(c) != std::string_view::npos;
        });
        if (plain) {
            line += QByteArray::fromStdString(argument);
            continue;
        }
        line += '\'';
        for (char c : argument) {
            if (c == '\'')
                line += "'\\''";
            else
                line += c;
        }
        line += '\'';
    }
    return QString::fromUtf8(line);
}

void appLog(const QString& line) {
    qInfo().noquote() << line;
}

void appLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const QString line = QString::vasprintf(format, args);
    va_end(args);
    appLog(line);
}

void MarlLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(format, args);
    va_end(args);
    appLog(kMarlPrefix + text);
}

QString describeMap(const QVariantMap& map) {
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariant& value = it.value();
        const QString text = value.canConvert<QString>() ? '"' + value.toString() + '"'
                                                         : QStringLiteral("<%1>").arg(value.typeName());
        parts << it.key() + " = " + text;
    }
    return '{' + parts.join("; ") + '}';
}
