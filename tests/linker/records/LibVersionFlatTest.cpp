// The library version saves as the built-in library-version cluster does:
// four big-endian words; a short stream leaves the version as it was.

#include <gtest/gtest.h>

#include "SavedRecordBytes.h"
#include "linker/records/LibVersion.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

// Copies the bytes out of the buffer's handle, its length taken from the handle's own size. A
// buffer without a handle gives an empty vector, so a failed write shows up as a mismatch of bytes
// and not as a null dereference.
RecordBytes Written(HandleOutputBuf& out) {
    DSHandle const h = out.GetHandle(false);
    return h ? RecordBytes(*h, *h + DSGetHandleSize(h)) : RecordBytes();
}

class LibVersionFlatTest : public SavedRecordTest {
protected:
    void SetUp() override {
        // The base set-up has to come first: it brings up the memory zone and registers the
        // descriptor kinds before the built-in table is made.
        SavedRecordTest::SetUp();
        CollectUnheldTypes();
        ASSERT_EQ(InitTDTable(), mgNoErr);
    }
    void TearDown() override { DisposeTDTable(); }
    EngineTDServices m_services;
};

TEST_F(LibVersionFlatTest, TheFourWordsAreTheBuiltInClustersFlattening) {
    // The eight bytes differ from one another, so swapped words or swapped bytes show up, and
    // 0xF708 has its top bit set.
    LibVersion const v{0x0102, 0x0304, 0x0506, 0xF708};
    HandleOutputBuf own(0), typed(0);
    ZBDataWriter ownWriter(&own, gZBVersion, 0, kBigEndianizer);
    ZBDataWriter typedWriter(&typed, gZBVersion, 0, kBigEndianizer);
    ASSERT_EQ(v.Flatten(&ownWriter), mgNoErr);
    TDR const& td = GetBuiltInTD(kLibVersionBuiltInTD);
    // Compares addresses: a lookup that gives the shared null descriptor ends the test before
    // WriteData is handed it.
    ASSERT_NE(&td, &gNullTD);
    typedWriter.WriteData(td, &v, 1);
    ASSERT_EQ(typedWriter.GetError(), mgNoErr);
    EXPECT_EQ(Written(own), (RecordBytes{1, 2, 3, 4, 5, 6, 0xF7, 8}));
    EXPECT_EQ(Written(own), Written(typed));
    EXPECT_EQ(LibVersion::FlatSize(&ownWriter), typedWriter.FlatSize(td, &v));
}

TEST_F(LibVersionFlatTest, ReadsBackAndKeepsTheVersionOnAShortStream) {
    RecordBytes const bytes = Golden().U16(9).U16(8).U16(7).U16(6).Bytes();
    MemInputBuf whole(bytes.data(), uint32_t(bytes.size()));
    ZBDataReader reader(&whole, gZBVersion, nullptr, 0, kBigEndianizer);
    LibVersion back;
    ASSERT_EQ(back.UnFlatten(&reader), mgNoErr);
    EXPECT_EQ(back, (LibVersion{9, 8, 7, 6}));

    // Seven of the eight bytes hold three whole words and half of the fourth. A reader that stored
    // each word as it came would leave 9, 8, 7 in the version.
    MemInputBuf shortInput(bytes.data(), 7);
    ZBDataReader shortReader(&shortInput, gZBVersion, nullptr, 0, kBigEndianizer);
    LibVersion kept{1, 2, 3, 4};
    EXPECT_NE(kept.UnFlatten(&shortReader), mgNoErr);
    EXPECT_EQ(kept, (LibVersion{1, 2, 3, 4}));
}

}  // namespace ZB_FILE_LOCAL
