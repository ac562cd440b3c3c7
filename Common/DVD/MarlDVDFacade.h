// The production's framework facade in the program: MarlDVD, with the application's values turned
// into the framework's at the boundary and its errors into application errors.
#pragma once

#include "DVDFacade.h"
#include "MarlDVD.h"

class MarlDVDFacade : public DVDFacade, private MarlDVDDelegate {
public:
    // The delegate is not owned and must outlive the facade.
    explicit MarlDVDFacade(DVDFacade::Delegate& delegate);
    ~MarlDVDFacade() override;

    // A framework error as an application error, unchanged: domain, code and user info.
    static Error errorFrom(const DVDError& error);

    void setAutoStart(bool autoStart) override;
    void addMenuVOB(const QString& path, int vts, int format, int ratio, int size, int audioCodec,
                    int sampleRate) override;
    void addTitleVOB(const QString& path, int vts, int index, int format, int ratio, int size, int audioCodec,
                     int sampleRate) override;
    int addMenuButton(const Rect& rect, int vts, int playVTS, int playIndex) override;
    void setButtonJoins(int vts, int button, int up, int down, int left, int right) override;
    void addMenuSubPicture(const QImage& image, const Rect& rect, int vts, const ColourTable& colours,
                           const std::array<double, 16>& alphas) override;
    void setVolumeName(const QString& name) override;
    void startWriteDVD(const QString& folder) override;
    void startWriteISO(const QString& isoPath, const QString& root) override;
    void getWriteStage(int& stage, double& progress) const override;
    void cancel() override;
    QString logs() const override;

private:
    void finishedWrite(MarlDVD& dvd, const DVDError* error) override;
    void finishedISO(MarlDVD& dvd, const DVDError* error) override;

    DVDFacade::Delegate& delegate;
    // Last, so it goes first: its threads may be inside a callback to this object.
    std::unique_ptr<MarlDVD> dvd;
};
