// The DVD framework's facade (MarlDVD) as the production drives it: the menu VOB, its buttons and
// highlight, the title VOBs and the volume name go in, then the VIDEO_TS folder and the ISO image
// are written on the framework's threads. Tests give fakes.
#pragma once

#include <array>
#include <map>

#include <QColor>
#include <QImage>
#include <QString>

#include "SizeCalc.h"

struct Error;

class DVDFacade {
public:
    // Answers of the two writes, on a thread of the framework, with null for success.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void finishedWrite(DVDFacade& facade, const Error* error) = 0;
        virtual void finishedISO(DVDFacade& facade, const Error* error) = 0;
    };

    // Codes of a VOB's TV system, shape, picture size, audio and sample rate.
    static constexpr int kFormatNTSC = 0;
    static constexpr int kFormatPAL = 1;
    static constexpr int kRatio16x9 = 3;
    static constexpr int kSize720 = 0;
    static constexpr int kAudioAC3 = 0;
    static constexpr int kAudioMP2 = 3;
    static constexpr int kAudioNone = 10;
    static constexpr int kSampleRate48k = 0;
    // Stage of getWriteStage while the ISO image is written, and after.
    static constexpr int kStageISO = 9;
    static constexpr int kStageISODone = 10;

    // The highlight palette: entries 0 to 15 are read, a missing one is colour value 0.
    using ColourTable = std::map<unsigned, QColor>;

    virtual ~DVDFacade() = default;

    virtual void setAutoStart(bool autoStart) = 0;
    virtual void addMenuVOB(const QString& path, int vts, int format, int ratio, int size, int audioCodec,
                            int sampleRate) = 0;
    virtual void addTitleVOB(const QString& path, int vts, int index, int format, int ratio, int size,
                             int audioCodec, int sampleRate) = 0;
    // `rect` in DVD frame pixels, origin top left. Answers the button's number, counted from 1.
    virtual int addMenuButton(const Rect& rect, int vts, int playVTS, int playIndex) = 0;
    virtual void setButtonJoins(int vts, int button, int up, int down, int left, int right) = 0;
    // The highlight image (DVD frame size) over `rect` (frame pixels, origin top left).
    virtual void addMenuSubPicture(const QImage& image, const Rect& rect, int vts, const ColourTable& colours,
                                   const std::array<double, 16>& alphas) = 0;
    virtual void setVolumeName(const QString& name) = 0;

    // Each returns at once and is answered through the delegate.
    virtual void startWriteDVD(const QString& folder) = 0;
    virtual void startWriteISO(const QString& isoPath, const QString& root) = 0;
    virtual void getWriteStage(int& stage, double& progress) const = 0;
    // Stops a running ISO write; a VIDEO_TS write runs to its end.
    virtual void cancel() = 0;
    // The framework's log of this facade.
    virtual QString logs() const = 0;
};
