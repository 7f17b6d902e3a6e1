// The VI's panel heap: its header record, the parent in its volatile fields
// and the panel size that window flag 0x400 keeps there.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "support/CapturedReports.h"
#include "support/ZoneTest.h"
#include "vi/FPHeapRecord.h"
#include "vi/FPHeapReserve.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Tests the record inside a panel heap and what a VI reads and writes through it. The fixture
// creates a VI and a heap owned by it, but a test must attach the heap with SetPanelHeap before
// the VI uses it. TearDown disposes the heap while the VI still exists, so tests that attach the
// heap detach it before they end.
unsigned char const kName[] = "\x04" "p.vi";

class VIPanelHeapTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        m_vi.reset(NewVIOfType(VirtualInstrument::kStandardVI, LinkIdentity(kName, nullptr, nullptr, 1)));
        ASSERT_NE(m_vi, nullptr);
        m_heap = NewFPHeap(m_vi.get());
        ASSERT_NE(m_heap, nullptr);
    }
    void TearDown() override {
        DisposeFPHeap(m_heap);
        ZoneTest::TearDown();
    }
    std::unique_ptr<VirtualInstrument> m_vi;
    UHandle m_heap = nullptr;
};

TEST_F(VIPanelHeapTest, NewHeapRecordNamesClassAndOwner) {
    FPHeapRecord const* record = FPHeapRecordOf(m_heap);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->heapClass, kFPHeapClass);
    EXPECT_EQ(record->owner, m_vi.get());
    ASSERT_NE(record->volatileFields, nullptr);
    EXPECT_EQ(record->volatileFields->parent.mParentHeap, nullptr);
}

TEST_F(VIPanelHeapTest, RecordOffsetMustLeaveTheRecordInsideTheHeap) {
    int32_t const size = DSGetHandleSize(m_heap);
    // The heap stores the offset of its record as an int32 at byte 8. The good value is kept so
    // that it can be put back before TearDown disposes the heap.
    int32_t good = 0;
    std::memcpy(&good, *m_heap + 8, sizeof good);
    // These offsets point into the header, before the block, at or near its end, or one byte off
    // the true place. 0x7FFFFFFF would also overflow a 32-bit sum of offset and record size.
    int32_t const offsets[] = {0, 8, -4, size, size - 1, good + 1, 0x7FFFFFFF};
    for (int32_t offset : offsets) {
        SCOPED_TRACE(offset);
        std::memcpy(*m_heap + 8, &offset, sizeof offset);
        EXPECT_EQ(FPHeapRecordOf(m_heap), nullptr);
    }
    std::memcpy(*m_heap + 8, &good, sizeof good);
    EXPECT_NE(FPHeapRecordOf(m_heap), nullptr);

    // Eight bytes end just where the offset field would begin, so not even the offset can be read.
    UHandle const tiny = DSNewHClr(8);
    EXPECT_EQ(FPHeapRecordOf(tiny), nullptr);
    DSDisposeHandle(tiny);
    EXPECT_EQ(FPHeapRecordOf(nullptr), nullptr);
}

TEST_F(VIPanelHeapTest, ParentComesFromTheVolatileFields) {
    m_vi->SetPanelHeap(m_heap);
    UHandle const parent = DSNewHClr(4);
    m_vi->SetHeapParent(parent, 17);
    CapturedReports reports;
    EXPECT_EQ(m_vi->GetParentHeap(), parent);
    EXPECT_EQ(m_vi->GetParentObjID(), 17);
    EXPECT_EQ(reports.count(), 0u);
    // The VI outlives the heap that TearDown disposes, so it must let go of the handle here.
    m_vi->SetPanelHeap(nullptr);
    DSDisposeHandle(parent);
}

TEST_F(VIPanelHeapTest, WithoutVolatileFieldsTheParentIsReported) {
    FPHeapRecord* record = FPHeapRecordOf(m_heap);
    // The pointer is cleared after the delete so that the record reads as having no volatile
    // fields instead of holding a dangling pointer.
    delete record->volatileFields;
    record->volatileFields = nullptr;
    // Two ways to have no volatile fields: no heap attached, or a heap whose record lacks them.
    // SetHeapParent drops the parent silently in both; each getter then answers null or 0 and
    // files one internal warning.
    for (UHandle heap : {UHandle{nullptr}, m_heap}) {
        m_vi->SetPanelHeap(heap);
        m_vi->SetHeapParent(m_heap, 3);  // nowhere to keep it
        CapturedReports reports;
        EXPECT_EQ(m_vi->GetParentHeap(), nullptr);
        EXPECT_EQ(m_vi->GetParentObjID(), 0);
        auto const all = reports.all();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0].level, kDWarnInternal);
        EXPECT_EQ(all[0].text,
                  "Requested parent heap without volatile fields - heap either disposed or uninitialized.");
        EXPECT_EQ(all[1].level, kDWarnInternal);
        EXPECT_EQ(all[1].text,
                  "Requested parent obj ID without volatile fields - heap either disposed or uninitialized.");
    }
    m_vi->SetPanelHeap(nullptr);
}

TEST_F(VIPanelHeapTest, WindowFlag400KeepsTheScreenSize) {
    m_vi->SetPanelHeap(m_heap);
    FPHeapRecord* record = FPHeapRecordOf(m_heap);
    record->screenRect = Rect{10, 20, 480, 640};
    SetVIAttrWord(m_vi.get(), 0x400, 0);
    // The saved size is the rectangle's bottom and right edge, not its extent: 480 and 640 rather
    // than 470 and 620.
    EXPECT_EQ(record->savedPanelSize.v, 480);
    EXPECT_EQ(record->savedPanelSize.h, 640);
    // Setting flags without 0x400 clears the saved size. The stored word also gains bit 4: 0x18
    // becomes 0x1C.
    SetVIAttrWord(m_vi.get(), 0x18, 0);
    EXPECT_EQ(m_vi->GetWindowFlags(), 0x1C);
    EXPECT_EQ(record->savedPanelSize.v, 0);
    EXPECT_EQ(record->savedPanelSize.h, 0);
    m_vi->SetPanelHeap(nullptr);
    SetVIAttrWord(m_vi.get(), 0x400, 0);  // no heap: only the flags
    EXPECT_EQ(m_vi->GetWindowFlags(), 0x400);
    // The heap is detached but not yet disposed, so its record can still be read to show that it
    // was left alone.
    EXPECT_EQ(record->savedPanelSize.v, 0);
}

}  // namespace ZB_FILE_LOCAL
