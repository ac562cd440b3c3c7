// The motion-menu renderer (MovieMaker) as the production drives it: one run writes the menu movie
// of a project, and then answers where each movie's thumbnail lies in the frame. Tests give fakes.
#pragma once

#include <memory>

#include <QString>

#include "SizeCalc.h"

class DVDProject;
class MenuTemplateMulti;

class MenuRenderer {
public:
    virtual ~MenuRenderer() = default;

    virtual void setBNTSC(bool ntsc) = 0;
    virtual void setMenuLength(double seconds) = 0;
    virtual void setMtemplate(const std::shared_ptr<MenuTemplateMulti>& menuTemplate) = 0;
    // Writes the menu movie at `path` and returns when it is complete: true then, false when the
    // run failed or was cancelled. Runs on the calling thread.
    virtual bool makeMovie(const QString& path, const DVDProject& project) = 0;
    virtual double getProgress() const = 0; // 0 to 1
    // From another thread: makeMovie then returns soon.
    virtual void cancel() = 0;
    // Thumbnail rectangle of movie i from the last run, in frame pixels, origin bottom left.
    virtual Rect getThumbRect(int index) const = 0;
};
