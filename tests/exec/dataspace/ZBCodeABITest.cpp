// The records shared with compiled code: the same layout from C and C++,
// their sizes on this host, the tags, and the header size every offset check
// uses.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <iterator>

#include "exec/dataspace/DataSpace.h"
#include "manager/app/ZBCodeABI.h"
#include "support/MemoryTestSupport.h"
#include "typedesc/core/dstm/DSTM.h"

// Compares the records as C++ lays them out with what the C functions return, then pins sizes,
// neighbouring fields and tags. The last test checks which offsets count as lying inside a data
// space's data. The C linkage here lets these declarations reach the functions compiled as C.
extern "C" size_t ZBCodeABISizeFromC(int which);
extern "C" uint32_t ZBCodeABITagFromC(void);

namespace ZB_FILE_LOCAL {

TEST(ZBCodeABITest, CAndCppSeeOneLayout) {
    // The position in this array is the number passed to the C function, so a new record goes in
    // the same place in both.
    size_t const cpp[] = {sizeof(ExecContext),
                          sizeof(QElement),
                          sizeof(VIEntry),
                          sizeof(DSHeader),
                          sizeof(DSInfo),
                          sizeof(DCORecord),
                          sizeof(FakeHandle),
                          offsetof(DSHeader, topElement),
                          offsetof(DSHeader, typeMap),
                          offsetof(ExecContext, yieldCountdown)};
    for (int i = 0; i < static_cast<int>(std::size(cpp)); ++i)
        EXPECT_EQ(ZBCodeABISizeFromC(i), cpp[i]) << i;
    EXPECT_EQ(ZBCodeABITagFromC(), 0x56454E54u);
}

TEST(ZBCodeABITest, HostSizesFollowThePointerWidth) {
    std::printf("host record sizes: ExecContext %zu, QElement %zu, VIEntry %zu, DSHeader %zu, FakeHandle %zu, "
                "DSInfo %zu, DCORecord %zu\n",
                sizeof(ExecContext), sizeof(QElement), sizeof(VIEntry), sizeof(DSHeader), sizeof(FakeHandle),
                sizeof(DSInfo), sizeof(DCORecord));
    EXPECT_EQ(kDataSpaceHeaderSize, static_cast<int32_t>(sizeof(DSHeader)));
    // These two checks demand that the fields touch, with no padding between them.
    EXPECT_EQ(offsetof(DSHeader, viEntry) + sizeof(VIEntry), offsetof(DSHeader, topElement));
    EXPECT_EQ(offsetof(VIEntry, element) + sizeof(QElement), offsetof(VIEntry, runQueue));
    // Exact sizes are fixed only for 4-byte pointers; with wider ones the header just has to be
    // larger.
    if (sizeof(void*) == 4) {
        EXPECT_EQ(sizeof(DSHeader), 376u);
        EXPECT_EQ(sizeof(ExecContext), 104u);
        EXPECT_EQ(sizeof(QElement), 56u);
        EXPECT_EQ(sizeof(VIEntry), 80u);
        EXPECT_EQ(offsetof(DSHeader, codeBase), 316u);
    } else {
        EXPECT_GT(sizeof(DSHeader), 376u);
        EXPECT_EQ(sizeof(QElement::next), sizeof(void*));
    }
}

TEST(ZBCodeABITest, TagsAreTheirCharactersFromTheHighByte) {
    EXPECT_EQ(kExecContextTag, 0x45435458u);
    EXPECT_EQ(kExecQTag, 0x45584551u);
    EXPECT_EQ(kPrEQTag, 0x50524551u);
    // Read from the high byte, 0x56 0x45 0x4E 0x54 are the ASCII characters V, E, N, T.
    EXPECT_EQ(kVIEntryTag, 0x56454E54u);
    EXPECT_EQ(kDataSpaceTag, 0x44415441u);
    EXPECT_EQ(kFakeHandleTag, 0x46414B45u);
}

class DSOffsetTest : public MemoryTest {};

TEST_F(DSOffsetTest, OnlyOffsetsPastTheHeaderAndInsideTheDataAreInRange) {
    int32_t const k = kDataSpaceHeaderSize;
    MgErr err = 1;
    // Without a map or a VI the explicit size is enough: a header and four bytes of data.
    DataSpace* const ds = DataSpace::CreateDefault(&err, nullptr, 8, k + 4, nullptr);
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(err, mgNoErr);
    struct Case {
        int32_t offset;
        int32_t size;
        bool in;
    };
    // Valid offsets run from k to k + 3. Four bytes at k + 1 would end one past the data, and
    // INT32_MAX plus 1 does not fit in 32 bits, so the sum must not wrap into range.
    Case const cases[] = {{k - 1, 1, false}, {k, 4, true},   {k + 1, 4, false}, {k + 3, 1, true},
                          {k, 5, false},     {-4, 8, false}, {INT32_MAX, 1, false}};
    for (Case const& c : cases)
        EXPECT_EQ(DSOffsetInRange(ds, c.offset, c.size), c.in) << c.offset << "/" << c.size;
    EXPECT_FALSE(DSOffsetInRange(nullptr, k, 4));
    DataSpace::Free(ds);
}

}  // namespace ZB_FILE_LOCAL
