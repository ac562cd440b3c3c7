// Writes a project file naming the movies given, for trying the application out and for its
// screenshot. Usage: make-sample-project <out.tavlo> <title> <movie>...
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include "DVDMovie.h"
#include "DVDProject.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: make-sample-project <out.tavlo> <title> <movie>...\n");
        return 2;
    }
    DVDProject project;
    project.setTitle(args.at(2));
    for (int i = 3; i < args.size(); ++i) {
        const QFileInfo file(args.at(i));
        if (!file.isFile()) {
            std::fprintf(stderr, "make-sample-project: no movie at %s\n", qPrintable(args.at(i)));
            return 1;
        }
        auto movie = std::make_shared<DVDMovie>();
        movie->setTitle(file.completeBaseName());
        movie->setMovie(file.absoluteFilePath());
        movie->setMovieURL(QUrl::fromLocalFile(file.absoluteFilePath()));
        project.movies().append(movie);
    }
    QSaveFile out(args.at(1));
    const QByteArray bytes = project.archivedData();
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
        !out.commit()) {
        std::fprintf(stderr, "make-sample-project: cannot write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
