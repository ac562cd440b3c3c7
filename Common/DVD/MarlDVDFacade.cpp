#include "MarlDVDFacade.h"

#include <optional>

#include <QFile>

#include "Error.h"

namespace {

std::string fileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

MarlRect marlRect(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

} // namespace

// The codes the production uses are the framework's own.
static_assert(DVDFacade::kFormatNTSC == MarlDVD::kFormatNTSC && DVDFacade::kFormatPAL == MarlDVD::kFormatPAL);
static_assert(DVDFacade::kRatio16x9 == MarlDVD::kRatio16x9 && DVDFacade::kSize720 == MarlDVD::kSize720);
static_assert(DVDFacade::kAudioAC3 == MarlDVD::kAudioAC3 && DVDFacade::kAudioMP2 == MarlDVD::kAudioMPEG &&
              DVDFacade::kAudioNone == MarlDVD::kAudioNone);
static_assert(DVDFacade::kSampleRate48k == MarlDVD::kSampleRate48k);
static_assert(DVDFacade::kStageISO == MarlDVD::kStageISO &&
              DVDFacade::kStageISODone == MarlDVD::kStageISODone);

MarlDVDFacade::MarlDVDFacade(DVDFacade::Delegate& delegate_)
    : delegate(delegate_), dvd(std::make_unique<MarlDVD>(static_cast<MarlDVDDelegate*>(this))) {}

// The facade goes first, while this object is whole: it waits for its writes to end.
MarlDVDFacade::~MarlDVDFacade() {
    dvd.reset();
}

Error MarlDVDFacade::errorFrom(const DVDError& error) {
    return Error::fromFields(error.domain, error.code, error.userInfo);
}

void MarlDVDFacade::setAutoStart(bool autoStart) {
    dvd->setAutoStart(autoStart);
}

void MarlDVDFacade::addMenuVOB(const QString& path, int vts, int format, int ratio, int size, int audioCodec,
                               int sampleRate) {
    dvd->addMenuVOB(fileName(path), vts, format, ratio, size, audioCodec, sampleRate);
}

void MarlDVDFacade::addTitleVOB(const QString& path, int vts, int index, int format, int ratio, int size,
                                int audioCodec, int sampleRate) {
    dvd->addTitleVOB(fileName(path), vts, index, format, ratio, size, audioCodec, sampleRate);
}

int MarlDVDFacade::addMenuButton(const Rect& rect, int vts, int playVTS, int playIndex) {
    return dvd->addMenuButton(marlRect(rect), vts, playVTS, playIndex);
}

void MarlDVDFacade::setButtonJoins(int vts, int button, int up, int down, int left, int right) {
    dvd->setButtonJoins(vts, button, up, down, left, right);
}

void MarlDVDFacade::addMenuSubPicture(const QImage& image, const Rect& rect, int vts,
                                      const ColourTable& colours, const std::array<double, 16>& alphas) {
    // The framework reads straight, unpremultiplied RGBA bytes.
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888);
    const MarlImage view{pixels.width(), pixels.height(), int(pixels.bytesPerLine()), pixels.constBits()};
    ::ColourTable table;
    for (const auto& [index, colour] : colours)
        table.setColour(MarlColour{colour.redF(), colour.greenF(), colour.blueF()}, index);
    MarlDVD::Alphas marlAlphas{};
    std::copy(alphas.begin(), alphas.end(), marlAlphas.begin());
    dvd->addMenuSubPicture(view, marlRect(rect), vts, table, marlAlphas);
}

void MarlDVDFacade::setVolumeName(const QString& name) {
    dvd->setVolumeName(name.toStdString());
}

void MarlDVDFacade::startWriteDVD(const QString& folder) {
    dvd->startWriteDVD(fileName(folder));
}

void MarlDVDFacade::startWriteISO(const QString& isoPath, const QString& root) {
    dvd->startWriteISO(fileName(isoPath), fileName(root));
}

void MarlDVDFacade::getWriteStage(int& stage, double& progress) const {
    dvd->getWriteStage(stage, progress);
}

void MarlDVDFacade::cancel() {
    dvd->cancel();
}

QString MarlDVDFacade::logs() const {
    return QString::fromStdString(dvd->logs());
}

void MarlDVDFacade::finishedWrite(MarlDVD&, const DVDError* error) {
    const std::optional<Error> e = error ? std::optional<Error>(errorFrom(*error)) : std::nullopt;
    delegate.finishedWrite(*this, e ? &*e : nullptr);
}

void MarlDVDFacade::finishedISO(MarlDVD&, const DVDError* error) {
    const std::optional<Error> e = error ? std::optional<Error>(errorFrom(*error)) : std::nullopt;
    delegate.finishedISO(*this, e ? &*e : nullptr);
}
