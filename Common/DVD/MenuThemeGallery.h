// Renders every theme of a template file as a person would see it, for checking the art: per
// theme and movie count, the page as the motion menu draws it (background, DVD title, movie
// titles, grey stand-ins for the thumbnails), the same page with the thumbnail frames, and the
// highlight image at the NTSC frame size.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class MenuThemeGallery {
public:
    // The DVD title the sample pages show: a new project's title.
    static constexpr const char* kSampleTitle = "My Great DVD Title";

    // Writes "<theme>-<n>-page.png", "<theme>-<n>-frames.png" and "<theme>-<n>-highlight.png" into
    // `folder` (created when missing) for every theme and every count; answers the paths written.
    // Throws MenuTemplateError for a bad template file and std::runtime_error when a file cannot
    // be written.
    static QStringList render(const QString& folder, const QString& templateFile,
                              const std::vector<int>& movieCounts = {1, 4, 9, 16});
};
