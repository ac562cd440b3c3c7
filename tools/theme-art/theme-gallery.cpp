// Renders every menu theme of a template file (the bundled one by default) into a folder, so a
// person can look at the pages, their frames and the highlight images.
#include <QGuiApplication>

#include <cstdio>
#include <exception>

#include "MenuTemplate.h"
#include "MenuThemeGallery.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: theme-gallery <folder> [template.plist]\n");
        return 2;
    }
    try {
        const QString templateFile =
            argc == 3 ? QString::fromLocal8Bit(argv[2]) : MenuTemplate::kDefaultTemplateFile;
        const QStringList files = MenuThemeGallery::render(QString::fromLocal8Bit(argv[1]), templateFile);
        for (const QString& file : files)
            std::printf("%s\n", qPrintable(file));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
