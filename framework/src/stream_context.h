// Where a stretch of bytes came from inside a media container: its file offset, presentation
// time and time stamp. The buffered byte streams keep one context per range of stream positions.
#pragma once

#include <cstdint>
#include <memory>

#include "clock.h"

// The abstract record of a context.
class JXContainerContextData {
public:
    virtual ~JXContainerContextData() = default;
    virtual int getType() const = 0;
    // `other` has the same type; the handle compares types first.
    virtual bool Equals(const JXContainerContextData* other) const = 0;
    virtual std::unique_ptr<JXContainerContextData> Copy() const = 0;
    // False when the record has no such value; `out` is then untouched.
    virtual bool getTimestampMS(uint64_t& out);
    virtual bool getFileOffset(uint64_t& out);
};

// The context of an MPEG transport or program stream (type 1).
class JXMTSContext : public JXContainerContextData {
public:
    static constexpr int kType = 1;

    JXMTSContext() = default;
    JXMTSContext(uint64_t fileOffset_, uint64_t pts_, uint64_t timestampMS_, uint32_t sourceId_);
    // The presentation time comes from the clock's 90 kHz value.
    JXMTSContext(uint64_t fileOffset_, const JXClock& clock, uint64_t timestampMS_, uint32_t sourceId_);

    int getType() const override { return kType; }
    // Two records of the same source are the same context, whatever their offsets and times.
    bool Equals(const JXContainerContextData* other) const override;
    std::unique_ptr<JXContainerContextData> Copy() const override;
    bool getTimestampMS(uint64_t& out) override;
    bool getFileOffset(uint64_t& out) override;

    uint64_t fileOffset = 0;
    uint64_t pts = 0; // 90 kHz ticks
    uint64_t timestampMS = 0;
    uint32_t sourceId = 0;
};

// Owning handle with value semantics: copies are deep and never share the record. The empty
// context holds no record and has type 0.
class JXContainerContext {
public:
    JXContainerContext() = default;
    JXContainerContext(const JXContainerContext& other);
    JXContainerContext& operator=(const JXContainerContext& other);
    JXContainerContext(JXContainerContext&&) noexcept = default;
    JXContainerContext& operator=(JXContainerContext&&) noexcept = default;
    ~JXContainerContext() = default;

    void clear() { data.reset(); }
    // Holds a copy of `record`; the caller keeps its object.
    void setData(const JXContainerContextData& record);
    // The record, or null for the empty context; owned by the handle.
    JXContainerContextData* getData() const { return data.get(); }

    int getType() const { return data ? data->getType() : 0; }
    bool Equals(const JXContainerContext& other) const;

private:
    std::unique_ptr<JXContainerContextData> data;
};
