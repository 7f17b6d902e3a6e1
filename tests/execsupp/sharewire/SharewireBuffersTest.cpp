// The buffers of received values: the bounded queue over the fake library's
// value functions, and the single value without them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SharewireTestSupport.h"
#include "data/core/NumericBuiltInTDs.h"
#include "data/support/DataServicesScope.h"
#include "execsupp/sharewire/SharewireBuffers.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Tests the bounded queue directly: the fixture fills the table of value functions from the fake,
// so a FlexSharewireBuffer can be built without going through CreateSharewireBuffer.
class FlexBufferTest : public SharewireTest {
protected:
    void SetUp() override {
        SharewireTest::SetUp();
        m_fn.setAttribute = Fake<QLSWCYKFlexSetAttributeProc>("QLSWCYKFlexSetAttribute");
        m_fn.copy = Fake<QLSWCYKFlexCopyProc>("QLSWCYKFlexCopy");
        m_fn.remove = Fake<QLSWCYKFlexDeleteProc>("QLSWCYKFlexDelete");
        m_fn.getSize = Fake<QLSWCYKFlexGetSizeProc>("QLSWCYKFlexGetSize");
        m_fn.create = Fake<QLSWCYKFlexCreateProc>("QLSWCYKFlexCreate");
        // Its id of -1 matches no delivered value, so a read that copies nothing can be recognised
        // by it.
        m_out = NewValue(-1, 0);
    }
    void TearDown() override {
        // The value was made by the fake library, so it is released before the base fixture is
        // torn down.
        m_out->Release();
        SharewireTest::TearDown();
    }
    // Each value of that id and size, handed in and released as the library does.
    void Deliver(SharewireBuffer& buffer, int64_t id, int32_t size) {
        IFlexData* value = NewValue(id, size);
        EXPECT_EQ(buffer.Enqueue(value), mgNoErr);
        // The buffer must keep the value by itself from here on, since the caller's reference is
        // gone before any read.
        value->Release();
    }
    // Copies into the same m_out each time. It also succeeds when nothing is fresh, and then gives
    // the kept value again.
    int64_t Read(SharewireBuffer& buffer) {
        EXPECT_EQ(buffer.Dequeue(m_out), mgNoErr);
        return ValueId(m_out);
    }

    QLSWDLLFlexMgr m_fn;
    IFlexData* m_out = nullptr;
};

TEST_F(FlexBufferTest, StartsWithOneEmptyValueAndTheDefaults) {
    FlexSharewireBuffer buffer(m_fn);
    // 104857600 is 100 * 1024 * 1024 bytes.
    EXPECT_EQ(buffer.GetMaxBytes(), 104857600);
    EXPECT_EQ(buffer.GetMaxSamples(), 1);
    // The empty value made at the start counts as one sample of no bytes, but not as fresh data.
    EXPECT_EQ(buffer.GetNumSamples(), 1);
    EXPECT_EQ(buffer.GetNumBytes(), 0);
    EXPECT_EQ(buffer.FreshDataAvailable(), 0);
    EXPECT_EQ(buffer.GetDiagsRequested(), 0);
    // With one packet every value replaces the last.
    Deliver(buffer, 1, 10);
    Deliver(buffer, 2, 10);
    EXPECT_EQ(buffer.GetNumSamples(), 1);
    EXPECT_EQ(Read(buffer), 2);
    EXPECT_EQ(buffer.FreshDataAvailable(), 0);
}

TEST_F(FlexBufferTest, AQueueOfThreeDropsTheOldestAndKeepsTheLast) {
    FlexSharewireBuffer buffer(m_fn);
    buffer.ResetConstraints(104857600, 3, 0);
    for (int64_t id = 1; id <= 4; ++id)
        Deliver(buffer, id, 8);
    // With a limit of three, value 4 pushes out value 1, and the empty first value is gone as
    // well. Left are 2, 3 and 4, 3 * 8 = 24 bytes.
    EXPECT_EQ(buffer.GetNumSamples(), 3);
    EXPECT_EQ(buffer.GetNumBytes(), 24);
    for (int64_t id = 2; id <= 4; ++id) {
        EXPECT_EQ(buffer.FreshDataAvailable(), 1);
        EXPECT_EQ(Read(buffer), id);
    }
    // Reading the last value does not remove it: it stays as the one sample, no longer fresh, and
    // each further read gives 4 again.
    EXPECT_EQ(buffer.FreshDataAvailable(), 0);
    EXPECT_EQ(Read(buffer), 4);
    EXPECT_EQ(buffer.FreshDataAvailable(), 0);
    EXPECT_EQ(buffer.GetNumSamples(), 1);
    // The next value drops the kept one.
    Deliver(buffer, 5, 8);
    EXPECT_EQ(buffer.GetNumSamples(), 1);
    EXPECT_EQ(Read(buffer), 5);
}

TEST_F(FlexBufferTest, TheByteLimitHoldsForTheQueueWithTheNewValue) {
    FlexSharewireBuffer buffer(m_fn);
    buffer.ResetConstraints(100, 10, 0);
    // 60 + 60 = 120 would exceed the limit of 100, so the older value leaves before the new one
    // enters. The limit of 10 packets plays no part.
    for (int64_t id = 1; id <= 3; ++id) {
        Deliver(buffer, id, 60);
        EXPECT_EQ(buffer.GetNumSamples(), 1);
        EXPECT_EQ(buffer.GetNumBytes(), 60);
    }
    EXPECT_EQ(Read(buffer), 3);
    // Value 3 has been read, so value 4 takes its place. Value 5 then fits beside it, as 30 + 30 =
    // 60 stays below 100, which makes two samples.
    Deliver(buffer, 4, 30);
    Deliver(buffer, 5, 30);
    EXPECT_EQ(buffer.GetNumSamples(), 2);
    // A value larger than the limit enters alone.
    Deliver(buffer, 6, 200);
    EXPECT_EQ(buffer.GetNumSamples(), 1);
    EXPECT_EQ(buffer.GetNumBytes(), 200);
    // 200 bytes against a limit of 100: the utilization is not capped at 1.
    EXPECT_DOUBLE_EQ(buffer.GetBytesUtil(), 2.0);
    EXPECT_EQ(Read(buffer), 6);
}

TEST_F(FlexBufferTest, ALimitChangeKeepsTheNewest) {
    FlexSharewireBuffer buffer(m_fn);
    buffer.ResetConstraints(1000, 5, 0);
    for (int64_t id = 1; id <= 4; ++id)
        Deliver(buffer, id, 10);
    buffer.ResetConstraints(1000, 2, 0);
    // Only the newest of the four values survives a change of limits, although the new limit would
    // allow two.
    EXPECT_EQ(buffer.GetNumSamples(), 1);
    EXPECT_EQ(buffer.GetNumBytes(), 10);
    EXPECT_EQ(buffer.GetMaxSamples(), 2);
    EXPECT_EQ(Read(buffer), 4);
}

TEST_F(FlexBufferTest, AResetLeavesOneNewEmptyValue) {
    FlexSharewireBuffer buffer(m_fn);
    buffer.ResetConstraints(1000, 5, 0);
    Deliver(buffer, 1, 10);
    Deliver(buffer, 2, 10);
    EXPECT_EQ(buffer.Reset(1), mgNoErr);
    EXPECT_EQ(buffer.FreshDataAvailable(), 0);
    EXPECT_EQ(buffer.GetNumSamples(), 1);
    EXPECT_EQ(buffer.GetNumBytes(), 0);
    // The new empty value has id 0. Since m_out started with -1, the 0 shows that it was really
    // copied.
    EXPECT_EQ(Read(buffer), 0);
}

TEST_F(FlexBufferTest, ReadsCarryTheUtilizationWhenAsked) {
    FlexSharewireBuffer buffer(m_fn);
    // The last argument asks for the diagnostics, which each read then attaches to the value it
    // hands out.
    buffer.ResetConstraints(100, 4, 1);
    for (int64_t id = 1; id <= 3; ++id)
        Deliver(buffer, id, 20);
    auto const attribute = Fake<FakeSWValueAttributeProc>("FakeSWValueAttribute");
    EXPECT_EQ(Read(buffer), 1);
    // The figures describe what is left after the read: value 1 has been taken out, so 2 of 4
    // packets give 0.5 and 40 of 100 bytes give 0.4.
    EXPECT_DOUBLE_EQ(attribute(m_out, "Utilization (Packets)"), 0.5);
    EXPECT_DOUBLE_EQ(attribute(m_out, "Utilization (Bytes)"), 0.4);
    EXPECT_DOUBLE_EQ(buffer.GetSamplesUtil(), 0.5);
}

TEST_F(FlexBufferTest, AnEmptiedQueueIsReportedNotRead) {
    // A copy of the table, so that only the creation of values fails and the other functions still
    // work.
    QLSWDLLFlexMgr fn = m_fn;
    // A library whose values cannot be made leaves the queue empty.
    fn.create = [](IFlexData** value, int32_t) {
        *value = nullptr;
        return E_FAIL;
    };
    FlexSharewireBuffer buffer(fn);
    CapturedReports reports;
    // An empty queue is no error to the caller: the read answers mgNoErr, writes a report and
    // leaves m_out with its id of -1.
    EXPECT_EQ(buffer.Dequeue(m_out), mgNoErr);
    EXPECT_TRUE(reports.contains("Dequeue: Sharewire buffer is empty\n"));
    EXPECT_EQ(ValueId(m_out), -1);
    // The reset cannot make its empty value either. It reports the inconsistency, still answers
    // mgNoErr and leaves no sample.
    EXPECT_EQ(buffer.Reset(0), mgNoErr);
    EXPECT_TRUE(reports.contains("Sharewire buffer inconsistency\n"));
    EXPECT_EQ(buffer.GetNumSamples(), 0);
}

// Runs with the partial fake, for which CreateSharewireBuffer falls back to the buffer that keeps
// a single ZbVariant.
class VariantBufferTest : public SharewireTest {
protected:
    char const* FakeLibrary() const override { return ZB_FAKE_SHAREWIRE_PARTIAL; }
    DataServicesScope m_data;
};

TEST_F(VariantBufferTest, WithoutValueFunctionsOneValueIsKept) {
    std::unique_ptr<SharewireBuffer> buffer(CreateSharewireBuffer());
    auto* single = dynamic_cast<ZbVariantSharewireBuffer*>(buffer.get());
    ASSERT_NE(single, nullptr);
    // None of the three limits is taken: the getters below still give 100 MiB, one sample and no
    // diagnostics.
    buffer->ResetConstraints(100, 3, 1);
    EXPECT_EQ(buffer->GetMaxBytes(), 104857600);
    EXPECT_EQ(buffer->GetMaxSamples(), 1);
    EXPECT_EQ(buffer->GetDiagsRequested(), 0);
    // No value has been handed in yet, but the buffer already counts as full, with one byte and
    // one sample.
    EXPECT_DOUBLE_EQ(buffer->GetBytesUtil(), 1.0);
    EXPECT_DOUBLE_EQ(buffer->GetSamplesUtil(), 1.0);
    EXPECT_EQ(buffer->GetNumBytes(), 1);
    EXPECT_EQ(buffer->GetNumSamples(), 1);
    ZbVariant in;
    int32_t const seven = 7;
    // The same type code is used for storing and for reading back, in both cases with an int32_t.
    ASSERT_EQ(in.SetContents(&seven, NumericBuiltInTD(0x03), 0, 0, 0), mgNoErr);
    EXPECT_EQ(buffer->Enqueue(&in), mgNoErr);
    EXPECT_EQ(buffer->FreshDataAvailable(), 1);
    ZbVariant out;
    EXPECT_EQ(buffer->Dequeue(&out), mgNoErr);
    EXPECT_EQ(buffer->FreshDataAvailable(), 0);
    int32_t read = 0;
    EXPECT_EQ(out.GetContents(&read, NumericBuiltInTD(0x03), 0, 0), mgNoErr);
    EXPECT_EQ(read, 7);
    CapturedReports reports;
    // A target that is not a ZbVariant, here null, is reported and skipped, while the result stays
    // mgNoErr.
    EXPECT_EQ(buffer->Dequeue(nullptr), mgNoErr);
    EXPECT_TRUE(reports.contains("failed to cast pIFlex to pZbVariant\n"));
    // A reset returns to the zero datum.
    buffer->Reset(1);
    EXPECT_EQ(buffer->Dequeue(&out), mgNoErr);
    EXPECT_EQ(out.GetContents(&read, NumericBuiltInTD(0x03), 0, 0), mgNoErr);
    // The variable still held 7 from the earlier read, so the 0 must come from the buffer after
    // its reset.
    EXPECT_EQ(read, 0);
}

// Uses the full fake of this fixture but not its table m_fn: CreateSharewireBuffer finds the value
// functions by itself and therefore chooses the queue.
TEST_F(FlexBufferTest, WithTheValueFunctionsTheQueueIsMade) {
    std::unique_ptr<SharewireBuffer> buffer(CreateSharewireBuffer());
    EXPECT_NE(dynamic_cast<FlexSharewireBuffer*>(buffer.get()), nullptr);
    Deliver(*buffer, 3, 4);
    EXPECT_EQ(Read(*buffer), 3);
}

}  // namespace ZB_FILE_LOCAL
