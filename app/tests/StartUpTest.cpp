#include <cerrno>
#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "AppDelegate.h"
#include "MarlLog.h"
#include "StartUp.h"
#include "myDeleteFile.h"

#include "../../Common/tests/LogCapture.h"
#include "../../Common/tests/TestApplication.h"

namespace {

constexpr char kChildVariable[] = "TAVLO_STARTUP_CHILD";

// The start-up runs in a child process (this test program started again with kChildVariable set),
// since it reopens standard error: the child runs it before any test and logs a few lines after it.
const int childRun = [] {
    if (!std::getenv(kChildVariable)) return 0;
    installLogHandler();
    startUp(AppDelegate::logPath());
    appLog("%s", "line after start-up");
    MarlLog("%d movies", 3);
    qWarning("a message of Qt's own");
    int pipeEnds[2];
    if (pipe(pipeEnds) == 0) {
        close(pipeEnds[0]);
        const bool survived = write(pipeEnds[1], "x", 1) < 0 && errno == EPIPE;
        appLog("SIGPIPE %s", survived ? "ignored" : "not ignored");
    }
    _exit(0);
}();

struct ChildRun {
    QString standardError;
    QString logFile;
    bool logExists = false;
};

ChildRun runStartUp(const QString& dataHome) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, "1");
    environment.insert("XDG_DATA_HOME", dataHome);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    const bool finished = child.waitForFinished(30000);
    EXPECT_TRUE(finished);
    if (!finished) child.kill();
    EXPECT_EQ(child.exitCode(), 0);

    ChildRun run;
    run.standardError = QString::fromUtf8(child.readAllStandardError());
    QFile log(dataHome + "/Tavlo Pro/Tavlo Pro.log");
    run.logExists = log.exists();
    if (log.open(QIODevice::ReadOnly)) run.logFile = QString::fromUtf8(log.readAll());
    return run;
}

const QStringList kLinesAfterStartUp{"line after start-up", "MARL: 3 movies", "a message of Qt's own",
                                     "SIGPIPE ignored"};

} // namespace

TEST(StartUp, LogFileRules) {
    test::application();
    enum class Before { noSupportFolder, noLog, logOf300000, logOf300001, supportFolderIsAFile };
    struct Case {
        const char* what;
        Before before;
        bool redirected;
        bool oldContentKept;
    };
    const Case cases[] = {
        {"first launch: nothing has made the support folder", Before::noSupportFolder, false, false},
        {"folder made by an earlier run", Before::noLog, true, false},
        {"a log of exactly the limit stays", Before::logOf300000, true, true},
        {"a log one byte over the limit is deleted first", Before::logOf300001, true, false},
        {"a support folder that cannot hold files", Before::supportFolderIsAFile, false, false},
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dataHome = test::processFolder() + QStringLiteral("/startup-%1").arg(++caseNumber);
        const QString support = dataHome + "/Tavlo Pro";
        const QString logPath = support + "/Tavlo Pro.log";
        QDir(dataHome).removeRecursively();
        QDir().mkpath(dataHome);
        const QByteArray old(c.before == Before::logOf300001 ? 300001 : 300000, 'x');
        switch (c.before) {
        case Before::noSupportFolder:
            break;
        case Before::noLog:
            QDir().mkpath(support);
            break;
        case Before::logOf300000:
        case Before::logOf300001: {
            QDir().mkpath(support);
            QFile file(logPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
            break;
        }
        case Before::supportFolderIsAFile: {
            QFile file(support);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            break;
        }
        }

        const ChildRun run = runStartUp(dataHome);
        EXPECT_TRUE(run.standardError.contains("Appending to log file at " + logPath))
            << run.standardError.toStdString();
        const bool deleted = c.before == Before::logOf300001;
        EXPECT_EQ(run.standardError.contains(" Deleting log file <" + logPath + ">... "), deleted);
        EXPECT_EQ(run.standardError.contains(logPath + " exists, deleting."), deleted);
        EXPECT_EQ(run.standardError.contains("Appended to log file at " + logPath), c.redirected);
        EXPECT_EQ(run.standardError.contains("Unable to open " + logPath), !c.redirected);
        for (const QString& line : kLinesAfterStartUp) {
            EXPECT_EQ(run.standardError.contains(line), !c.redirected) << line.toStdString();
            EXPECT_EQ(run.logFile.contains(line), c.redirected) << line.toStdString();
        }
        EXPECT_EQ(run.logFile.startsWith(QString::fromLatin1(old)), c.oldContentKept);
        if (c.redirected) {
            EXPECT_EQ(run.logFile.count('\n'), kLinesAfterStartUp.size()) << "one line each";
        }
        if (c.before == Before::noSupportFolder) {
            EXPECT_FALSE(QFile::exists(support)) << "start-up creates no folder";
        }
    }
}

TEST(MyDeleteFile, DeletesAndReportsEachStep) {
    test::application();
    const QString folder = test::processFolder() + "/delete";
    QDir().mkpath(folder + "/tree/inner");
    QFile(folder + "/file").open(QIODevice::WriteOnly);
    QFile(folder + "/tree/inner/file").open(QIODevice::WriteOnly);
    // Entries of /proc cannot be removed by anyone. A process's own folder refuses writing even to
    // the superuser; /proc itself refuses others, and lets the superuser's removal fail.
    const char* couldNotBeDeleted = "%1 could not be deleted.  exiting.";
    const char* procRoot = geteuid() == 0 ? "%1 removal failed.  exiting." : couldNotBeDeleted;

    struct Case {
        QString path;
        bool result;
        QStringList lines;
    };
    const Case cases[] = {
        {folder + "/missing", true, {}},
        {folder + "/file", true, {"%1 exists, deleting."}},
        {folder + "/tree", true, {"%1 exists, deleting."}},
        {"/proc/self/status", false, {"%1 exists, deleting.", couldNotBeDeleted}},
        {"/proc/version", false, {"%1 exists, deleting.", procRoot}},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_EQ(myDeleteFile(c.path), c.result) << c.path.toStdString();
        QStringList expected;
        for (const QString& line : c.lines)
            expected << line.arg(c.path);
        EXPECT_EQ(log.lines().join('\n').toStdString(), expected.join('\n').toStdString());
        if (c.result) {
            EXPECT_FALSE(QFile::exists(c.path));
        }
    }
}
