// Who owns the image or open file given to ROpenFileRefnum: the refnum once the call succeeds,
// the caller whenever it fails, at every allocation that can fail on the way.

#include "support/RsrcTestSupport.h"

#include "manager/files/FileManager.h"
#include "manager/resfile/ResFileMap.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kA = FourCC("AAAA");
constexpr uint32_t kIndexMask = kMCSlotsPerPage * kMCMaxPages - 1;

// The backing handed to the call: an image handle or a file opened here.
struct Backing {
    char const* what;
    bool image;
};

void PrintTo(Backing const& b, std::ostream* os) {
    *os << b.what;
}

class RsrcOpenOwnership : public RsrcTest, public ::testing::WithParamInterface<Backing> {
protected:
    void SetUp() override {
        RsrcTest::SetUp();
        ImageSpec s;
        s.res = {{kA, 1, "one"}};
        m_bytes = s.Build().bytes;
        WriteFile("f.rsrc", m_bytes);
        // A fresh refnum table whose first page is full: the next refnum needs memory.
        {
            CapturedReports reports;
            ASSERT_EQ(UnInitResourceManager(), mgNoErr);
        }
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        for (int32_t i = 0; i < kMCSlotsPerPage; ++i) {
            RsrcFile_t* chain = nullptr;
            ASSERT_EQ(RNewResChain(&chain, 0, nullptr), mgNoErr);
            m_fill.push_back(chain);
        }
        ASSERT_EQ(RsrcRefnumCookie(m_fill.back()) & kIndexMask, uint32_t(kMCSlotsPerPage - 1));
    }
    void TearDown() override {
        MemInjectAllocFailures(0);
        for (RsrcFile_t* chain : m_fill)
            RDisposeRefnum(chain);
    }

    Bytes m_bytes;
    std::vector<RsrcFile_t*> m_fill;
};

TEST_P(RsrcOpenOwnership, AFailedOpenLeavesTheBackingTheCallers) {
    CapturedReports reports;
    OwnedPath path = PathOf("f.rsrc");
    for (uint32_t after = 0;; ++after) {
        ASSERT_LT(after, 200u) << "the open never succeeded";
        UHandle image = GetParam().image ? HandleOf(m_bytes) : nullptr;
        File fd = nullptr;
        if (!image) {
            ASSERT_EQ(FMOpen(&fd, path.get(), openReadOnly, denyNeither), mgNoErr);
        }
        RsrcFile_t* r = nullptr;
        MemInjectAllocFailures(1, after);
        MgErr const err = ROpenFileRefnum(fd, 1, &r, nullptr, nullptr, image);
        MemInjectAllocFailures(0);
        if (err == mgNoErr) {
            // The refnum took a slot of a new page: that allocation was among those refused.
            EXPECT_EQ(RsrcRefnumCookie(r) & kIndexMask, uint32_t(kMCSlotsPerPage));
            UHandle h = nullptr;
            EXPECT_EQ(RGet(r, kA, 1, &h), mgNoErr);
            EXPECT_EQ(RCloseFile(r), mgNoErr);
            break;
        }
        EXPECT_EQ(err, mFullErr) << "after " << after;
        EXPECT_EQ(image ? DSDisposeHandle(image) : FMClose(fd), mgNoErr) << "after " << after;
    }
}

INSTANTIATE_TEST_SUITE_P(Backings, RsrcOpenOwnership,
                         ::testing::Values(Backing{"Image", true}, Backing{"OpenFile", false}),
                         [](auto const& info) { return std::string(info.param.what); });

}  // namespace ZB_FILE_LOCAL
