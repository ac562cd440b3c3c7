// The engine's ISO image: mkisofs run on the written folder, with the engine as the tool's
// callback (its percentage lines become the ISO progress, its abort flag stops it).
#include "dvd.h"
#include "iso_image_writer.h"

namespace {

// Points the engine's callback at the running write, and away again however the write ends.
class RunningWrite {
public:
    RunningWrite(ISOImageWriter*& slot_, ISOImageWriter& writer) : slot(slot_) { slot = &writer; }
    ~RunningWrite() { slot = nullptr; }
    RunningWrite(const RunningWrite&) = delete;
    RunningWrite& operator=(const RunningWrite&) = delete;

private:
    ISOImageWriter*& slot;
};

} // namespace

void DVD::writeISO(const std::string& isoPath, const std::string& folder, const std::string& volume) {
    // A cancel that came before this write is not meant for it.
    bCancel = false;
    ISOImageWriter writer(*this, isoProgress);
    RunningWrite running(isoWriter, writer);
    writer.write(isoPath, folder, volume, *this);
}

std::string DVD::testMKISOFS() {
    return ISOImageWriter(*this, isoProgress).testTool();
}

void DVD::processOutput(MXRunTask&, const std::string& output) {
    if (isoWriter) {
        isoWriter->processOutput(output);
        return;
    }
    // Output of a tool outside an ISO write: the same reading, with nothing kept.
    ISOImageWriter(*this, isoProgress).processOutput(output);
}

bool DVD::shouldAbort(MXRunTask&) {
    return bCancel;
}
