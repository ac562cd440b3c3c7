#include "stream_context.h"

#include <utility>

bool JXContainerContextData::getTimestampMS(uint64_t&) {
    return false;
}

bool JXContainerContextData::getFileOffset(uint64_t&) {
    return false;
}

JXMTSContext::JXMTSContext(uint64_t fileOffset_, uint64_t pts_, uint64_t timestampMS_, uint32_t sourceId_)
    : fileOffset(fileOffset_), pts(pts_), timestampMS(timestampMS_), sourceId(sourceId_) {}

JXMTSContext::JXMTSContext(uint64_t fileOffset_, const JXClock& clock, uint64_t timestampMS_,
                           uint32_t sourceId_)
    : JXMTSContext(fileOffset_, clock.getPTSTime(), timestampMS_, sourceId_) {}

bool JXMTSContext::Equals(const JXContainerContextData* other) const {
    auto* mts = dynamic_cast<const JXMTSContext*>(other);
    return mts && mts->sourceId == sourceId;
}

std::unique_ptr<JXContainerContextData> JXMTSContext::Copy() const {
    return std::make_unique<JXMTSContext>(*this);
}

bool JXMTSContext::getTimestampMS(uint64_t& out) {
    out = timestampMS;
    return true;
}

bool JXMTSContext::getFileOffset(uint64_t& out) {
    out = fileOffset;
    return true;
}

JXContainerContext::JXContainerContext(const JXContainerContext& other)
    : data(other.data ? other.data->Copy() : nullptr) {}

// Copy first, then swap: assigning a context to itself keeps its record.
JXContainerContext& JXContainerContext::operator=(const JXContainerContext& other) {
    JXContainerContext copy(other);
    std::swap(data, copy.data);
    return *this;
}

void JXContainerContext::setData(const JXContainerContextData& record) {
    std::unique_ptr<JXContainerContextData> copy = record.Copy();
    std::swap(data, copy);
}

bool JXContainerContext::Equals(const JXContainerContext& other) const {
    if (getType() != other.getType()) return false;
    if (!data) return true;
    return data->Equals(other.data.get());
}
