// Listing an archive's members in its orders, with name patterns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveList.h"
#include "editor/archive/ArchiveTestSupport.h"

namespace archivetest {
namespace {

struct Listing {
    std::vector<std::string> names;
    std::vector<uint32_t> words8, words12;
    int32_t count = -1;
    int32_t size8 = 0, size12 = 0, sizeNames = 0;
};

class ArchiveList : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        WriteArchive("lib.zlib", {{10, kVIFileType, "delta.vi"},
                                  {11, kVIFileType, "Alpha.vi", 0x10},
                                  {12, kCtlFileType, "charlie.ctl"},
                                  {13, Code("TEXT"), "bravo.txt", 0x10 | 0x80}});
        OwnedPath path = PathOf("lib.zlib");
        ASSERT_EQ(OpenArchive(path.get(), &m_ref, 1), mgNoErr);
    }
    void TearDown() override {
        CloseArchive(m_ref);
        ArchiveTest::TearDown();
    }

    Listing List(int32_t order, char const* pattern = nullptr, int32_t options = 0) {
        UHandle names = DSNewHandle(0), r8 = DSNewHandle(0), r12 = DSNewHandle(0);
        Bytes const pat = pattern ? PStr(pattern) : Bytes{};
        Listing out;
        EXPECT_EQ(ArchiveListDir(m_ref, names, r12, r8, order, options, pattern ? pat.data() : nullptr), mgNoErr);
        std::memcpy(&out.count, *names, 4);
        uint8_t const* p = *names + 4;
        for (int32_t i = 0; i < out.count; ++i) {
            out.names.emplace_back(reinterpret_cast<char const*>(p + 1), p[0]);
            p += 1 + p[0];
        }
        out.sizeNames = DSGetHandleSize(names);
        out.size8 = DSGetHandleSize(r8);
        out.size12 = DSGetHandleSize(r12);
        for (int32_t i = 0; i < out.count * 2; ++i) {
            uint32_t w;
            std::memcpy(&w, *r8 + 4 * i, 4);
            out.words8.push_back(w);
        }
        for (int32_t i = 0; i < out.count * 3; ++i) {
            uint32_t w;
            std::memcpy(&w, *r12 + 4 * i, 4);
            out.words12.push_back(w);
        }
        for (UHandle h : {names, r8, r12})
            DSDisposeHandle(h);
        return out;
    }

    RsrcFile_t* m_ref = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(ArchiveList, OrdersOfTheListing) {
    struct {
        int32_t order;
        Names names;
    } const table[] = {
        {0, {"delta.vi", "Alpha.vi", "charlie.ctl", "bravo.txt"}},
        {2, {"Alpha.vi", "bravo.txt", "charlie.ctl", "delta.vi"}},
        {3, {"charlie.ctl", "delta.vi", "Alpha.vi", "bravo.txt"}},
        {5, {"Alpha.vi", "bravo.txt", "charlie.ctl", "delta.vi"}},
        {1, {"Alpha.vi", "bravo.txt", "charlie.ctl", "delta.vi"}},
    };
    for (auto const& row : table) {
        SCOPED_TRACE(row.order);
        Listing const l = List(row.order);
        EXPECT_EQ(l.count, 4);
        EXPECT_EQ(l.names, row.names);
    }
}

TEST_F(ArchiveList, RecordsCarryTheTopLevelFlagTypeAndId) {
    Listing const l = List(0);
    EXPECT_EQ(l.words8, (std::vector<uint32_t>{3, kVIFileType, 0x13, kVIFileType, 3, kCtlFileType, 0x13,
                                               Code("TEXT")}));
    EXPECT_EQ(l.words12[0], 3u);
    EXPECT_EQ(l.words12[2], 10u);
    EXPECT_EQ(l.words12[11], 13u);
}

TEST_F(ArchiveList, PatternKeepsTheNamesThatFitIt) {
    Listing const l = List(5, "*.VI");
    EXPECT_EQ(l.names, (Names{"Alpha.vi", "delta.vi"}));
    EXPECT_EQ(l.words12[2], 11u);
    EXPECT_EQ(l.size8, 32);
}

TEST_F(ArchiveList, PatternThatNoNameFitsGivesAnEmptyListing) {
    Listing const l = List(0, "zz*");
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.sizeNames, 4);
    EXPECT_EQ(l.size8, 4 * 8);
    EXPECT_EQ(l.size12, 4 * 12);
}

TEST_F(ArchiveList, ByPathOpensListsAndCloses) {
    OwnedPath path = PathOf("lib.zlib");
    UHandle names = DSNewHandle(0);
    ASSERT_EQ(ArchiveListDirByPath(path.get(), names, nullptr, 2, 0, nullptr), mgNoErr);
    int32_t count = 0;
    std::memcpy(&count, *names, 4);
    EXPECT_EQ(count, 4);
    DSDisposeHandle(names);
    EXPECT_EQ(ArchiveCacheOpenCount(), 1);  // the fixture's own open
}

TEST_F(ArchiveList, NameOrdersCompareRecords) {
    Bytes const dir = Directory({{1, 0, "b"}, {2, 0, "A", 0x10}});
    ITblRec const b{24 + 32, 3, 0, 1, 0}, a{24 + 36 + 32, 0x13, 0, 2, 0};
    void* data = const_cast<uint8_t*>(dir.data());
    EXPECT_GT(ANameCmp(&b, &a, data), 0);
    EXPECT_LT(ANameCmp(&a, &b, data), 0);
    EXPECT_EQ(ANameTopLvlFirstCmp(&a, &b, data), -1);
    EXPECT_EQ(ANameTopLvlFirstCmp(&b, &a, data), 1);
    EXPECT_EQ(ANameTopLvlLastCmp(&a, &b, data), 1);
    EXPECT_EQ(ANameTopLvlLastCmp(&b, &a, data), -1);
}

}  // namespace
}  // namespace archivetest
