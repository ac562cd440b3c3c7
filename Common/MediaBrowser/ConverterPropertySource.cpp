#include "ConverterPropertySource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "MovieStill.h"

namespace {

// Only regular files are opened: a named pipe or a device given a movie's name would block a
// read that cannot be stopped.
bool isRegularFile(const QString& path) {
    return QFileInfo(path).isFile();
}

} // namespace

ConverterPropertySource::ConverterPropertySource() : stills(QDir::tempPath() + "/tavlo-browser-XXXXXX") {}

double ConverterPropertySource::readDuration(const QString& path) {
    if (stopped || !isRegularFile(path)) return 0.0;
    converter.blockingRead(QFile::encodeName(path).toStdString()); // a failed read reports its own duration
    return converter.getDuration();
}

QImage ConverterPropertySource::movieFrame(const QString& path) {
    if (stopped || !isRegularFile(path) || !stills.isValid()) return QImage();
    const QString png = stills.filePath(QString("still-%1.png").arg(++counter));
    const auto error = MovieStill::make(QFile::encodeName(path).toStdString(),
                                        QFile::encodeName(png).toStdString(), stopped);
    if (error) return QImage();
    QImage frame(png);
    QFile::remove(png);
    return frame;
}

BrowserPropertySourceFactory ConverterPropertySource::factory() {
    return [] { return std::make_unique<ConverterPropertySource>(); };
}
