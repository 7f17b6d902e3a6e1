// Removing a resource that may be missing, and the save services that do
// nothing on this target.

#include <gtest/gtest.h>

#include "manager/memory/MemoryManager.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/RsrcErrors.h"
#include "support/ProcessZone.h"
#include "vi/VISaveSupport.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kType = FourCharCode("VINS");

class VISaveSupportTest : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running without an open file.
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        ASSERT_EQ(RNewMemFile(&m_file, FourCharCode("CCCC"), FourCharCode("TTTT")), mgNoErr);
    }
    void TearDown() override { RCloseFile(m_file); }

    int32_t Count() {
        // Starts at -1 so that an RCount that fails without writing is not taken for an empty
        // file.
        int32_t n = -1;
        EXPECT_EQ(RCount(m_file, kType, &n), mgNoErr);
        return n;
    }

    RsrcFile_t* m_file = nullptr;
};

TEST_F(VISaveSupportTest, APresentResourceIsRemovedAndAMissingOneIsNoError) {
    ASSERT_EQ(RAdd(DSNewHandle(4), m_file, kType, 3, nullptr), mgNoErr);
    ASSERT_EQ(RAdd(DSNewHandle(4), m_file, kType, 4, nullptr), mgNoErr);
    EXPECT_EQ(RemoveResourceIfPresent(m_file, kType, 3), mgNoErr);
    EXPECT_EQ(Count(), 1);
    // The same call again, now with resource 3 gone: no error, and the count stays at 1.
    EXPECT_EQ(RemoveResourceIfPresent(m_file, kType, 3), mgNoErr);
    // Id 4 exists, but under kType; matching on the id alone would remove it and fail the next
    // count.
    EXPECT_EQ(RemoveResourceIfPresent(m_file, FourCharCode("OTHR"), 4), mgNoErr);
    EXPECT_EQ(Count(), 1);
    // Shows that the one resource left is number 4.
    UHandle h = nullptr;
    EXPECT_EQ(RGet(m_file, kType, 4, &h), mgNoErr);
}

TEST_F(VISaveSupportTest, AFileThatIsNotOpenIsTheError) {
    EXPECT_EQ(RemoveResourceIfPresent(nullptr, kType, 3), rFNotOpen);
}

TEST(VISaveSupport, TheSaveServicesDoNothingHere) {
    // Any value but 0 will do, so that the 0 read back proves SaveVIPrepareResult wrote it.
    int32_t result = 5;
    EXPECT_EQ(SaveVIPrepare(nullptr, 0), mgNoErr);
    EXPECT_EQ(SaveVIPrepareResult(nullptr, 0, &result), mgNoErr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(SaveVIPrepareResult(nullptr, 0, nullptr), mgNoErr);
    // 0xFFFFFFBF has every bit set except bit 6 and 0x40 has only bit 6, so no other bit can
    // affect the answer.
    EXPECT_TRUE(IsSaveFlag6Clear(0xFFFFFFBF));
    EXPECT_FALSE(IsSaveFlag6Clear(0x40));
    EXPECT_EQ(gSaveBackIntoOriginalFile, 1);
}

}  // namespace ZB_FILE_LOCAL
