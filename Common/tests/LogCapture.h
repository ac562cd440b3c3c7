// Collects the log lines written while it lives (ours and Qt's), from any thread.
#pragma once

#include <mutex>

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace test {

class LogCapture {
public:
    LogCapture() {
        std::lock_guard guard(lock());
        active() = this;
        previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() {
        std::lock_guard guard(lock());
        qInstallMessageHandler(previous);
        active() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const {
        std::lock_guard guard(lock());
        return captured;
    }
    // Whether some line contains `text`.
    bool contains(const QString& text) const { return !lines().filter(text).isEmpty(); }

private:
    static std::mutex& lock() {
        static std::mutex instance;
        return instance;
    }
    static LogCapture*& active() {
        static LogCapture* instance = nullptr;
        return instance;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
        std::lock_guard guard(lock());
        if (active()) active()->captured << message;
    }

    QtMessageHandler previous = nullptr;
    QStringList captured;
};

} // namespace test
