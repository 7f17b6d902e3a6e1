// One version record for libraries and the interface link records that name
// them: a library starts at 1.0.0.0, a record read from nothing at 0.0.0.0,
// and the record saves the four words big-endian in order.
#include <gtest/gtest.h>

#include <type_traits>

#include "data/flatten/ZBDataWriter.h"
#include "linker/refs/GILinkSaveInfo.h"
#include "manager/memory/OutputBuf.h"
#include "project/library/ZBLibrary.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

static_assert(std::is_same_v<decltype(GILinkSaveInfo::m_version), LibVersion>);
static_assert(std::is_same_v<std::remove_cvref_t<decltype(std::declval<ZBLibrary const&>().Version())>, LibVersion>);
static_assert(sizeof(LibVersion) == 8);

TEST(LibVersionTest, OneRecordWithTheDefaultsOfEachHolder) {
    EXPECT_EQ(LibVersion(), (LibVersion{1, 0, 0, 0}));
    GILinkSaveInfo const record(0);
    EXPECT_EQ(record.m_version, (LibVersion{0, 0, 0, 0}));
}

TEST(LibVersionTest, TheInterfaceRecordEndsWithTheFourWordsInOrder) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    GILinkSaveInfo record(0);
    record.m_version = LibVersion{0x0102, 0x0304, 0x0506, 0x0708};
    record.m_interfaceWord = 0x090A0B0C;
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, gZBVersion, 0, kBigEndianizer);
    ASSERT_EQ(record.Flatten(&writer), mgNoErr);
    DSHandle const h = out.GetHandle(false);
    ASSERT_NE(h, nullptr);
    size_t const n = DSGetHandleSize(h);
    ASSERT_GE(n, 12u);
    std::vector<uint8_t> const tail(*h + n - 12, *h + n);
    EXPECT_EQ(tail, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

}  // namespace ZB_FILE_LOCAL
