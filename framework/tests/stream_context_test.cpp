#include <gtest/gtest.h>

#include <memory>

#include "clock.h"
#include "stream_context.h"

namespace {

JXContainerContext contextOf(const JXMTSContext& record) {
    JXContainerContext context;
    context.setData(record);
    return context;
}

TEST(ContainerContext, EqualsComparesTypeThenSourceOnly) {
    JXContainerContext empty, otherEmpty;
    JXContainerContext a = contextOf(JXMTSContext(1, 2, 3, 7));
    JXContainerContext sameSource = contextOf(JXMTSContext(100, 200, 300, 7));
    JXContainerContext otherSource = contextOf(JXMTSContext(1, 2, 3, 8));
    struct Case {
        const JXContainerContext* left;
        const JXContainerContext* right;
        bool equal;
    } cases[] = {
        {&empty, &otherEmpty, true}, {&empty, &a, false},       {&a, &empty, false},
        {&a, &sameSource, true},     {&a, &otherSource, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.left->Equals(*c.right), c.equal);
    EXPECT_EQ(empty.getType(), 0);
    EXPECT_EQ(a.getType(), JXMTSContext::kType);
}

TEST(ContainerContext, CopiesNeverShareTheRecord) {
    auto original = std::make_unique<JXContainerContext>(contextOf(JXMTSContext(10, 20, 30, 5)));
    JXContainerContext copied(*original);
    JXContainerContext assigned;
    assigned = *original;
    EXPECT_NE(copied.getData(), original->getData());
    EXPECT_NE(assigned.getData(), original->getData());
    original.reset();

    uint64_t offset = 0, stamp = 0;
    ASSERT_TRUE(copied.getData()->getFileOffset(offset));
    ASSERT_TRUE(assigned.getData()->getTimestampMS(stamp));
    EXPECT_EQ(offset, 10u);
    EXPECT_EQ(stamp, 30u);
    EXPECT_EQ(static_cast<JXMTSContext*>(assigned.getData())->pts, 20u);

    // Assigning to itself and setting its own record keep the record (use-after-free otherwise).
    JXContainerContext& alias = assigned;
    assigned = alias;
    assigned.setData(*assigned.getData());
    ASSERT_TRUE(assigned.getData()->getFileOffset(offset));
    EXPECT_EQ(offset, 10u);
    EXPECT_EQ(static_cast<JXMTSContext*>(assigned.getData())->sourceId, 5u);

    assigned.clear();
    EXPECT_EQ(assigned.getType(), 0);
    EXPECT_EQ(assigned.getData(), nullptr);
}

TEST(ContainerContext, RecordFromClockAndDefaults) {
    JXClock clock(JXClock::kPCRRate);
    clock.tick(27000000);
    JXMTSContext record(4096, clock, 1000, 2);
    EXPECT_EQ(record.pts, 90000u);

    JXMTSContext none;
    EXPECT_EQ(none.fileOffset + none.pts + none.timestampMS + none.sourceId, 0u);

    // The abstract record answers "no value" and leaves the output alone.
    struct Bare : JXContainerContextData {
        int getType() const override { return 9; }
        bool Equals(const JXContainerContextData*) const override { return true; }
        std::unique_ptr<JXContainerContextData> Copy() const override { return std::make_unique<Bare>(); }
    } bare;
    uint64_t out = 42;
    EXPECT_FALSE(bare.getTimestampMS(out));
    EXPECT_FALSE(bare.getFileOffset(out));
    EXPECT_EQ(out, 42u);
    JXContainerContext mts = contextOf(record);
    JXContainerContext other;
    other.setData(bare);
    EXPECT_FALSE(mts.Equals(other)); // types differ: the records are never compared
}

} // namespace
