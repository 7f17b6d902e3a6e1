// Chains of resource files searched first to last.

#include "support/RsrcTestSupport.h"

#include "manager/resfile/NullResFile.h"
#include "manager/resfile/ZBResChain.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kT = FourCC("TTTT");
constexpr uint32_t kList = FourCC("STR#");

unsigned char const* U(char const* s) {
    return reinterpret_cast<unsigned char const*>(s);
}

class RsrcChain : public RsrcTest {
protected:
    void SetUp() override {
        RsrcTest::SetUp();
        m_a = NewMemFile();
        m_b = NewMemFile();
        ASSERT_EQ(m_a->RAddPtr(U("from A"), 6, kT, 1, PName("shared")), mgNoErr);
        ASSERT_EQ(m_b->RAddPtr(U("from B"), 6, kT, 1, PName("shared")), mgNoErr);
        ASSERT_EQ(m_b->RAddPtr(U("only B"), 6, kT, 2, PName("bee")), mgNoErr);
        ASSERT_EQ(m_b->RAddPtr(U("\0\1\2hi"), 5, kList, 3, nullptr), mgNoErr);
    }

    std::unique_ptr<ResChain> Chain(std::vector<ResFile*> files, int32_t owns = 0) {
        ResChain* c = nullptr;
        EXPECT_EQ(ResFileFactory::RNewResChain(&c, files.data(), int32_t(files.size()), owns), mgNoErr);
        return std::unique_ptr<ResChain>(c);
    }

    OwnedResFile m_a;
    OwnedResFile m_b;
};

TEST_F(RsrcChain, EmptyChainFindsNothingAndLeavesOutputsAlone) {
    auto chain = Chain({});
    Resource* r = &gNULLResource;
    int32_t exists = 7;
    ConstPStr s = U("x");
    EXPECT_EQ(chain->RGet(kT, 1, &r), rNotFound);
    EXPECT_EQ(r, &gNULLResource);
    EXPECT_EQ(chain->RExists(kT, 1, &exists), rNotFound);
    EXPECT_EQ(exists, 7);
    EXPECT_EQ(chain->RGetNamed(kT, PName("shared"), &r), rNotFound);
    EXPECT_EQ(chain->RGetIndStringPtr(&s, 3, 1, kList), rNotFound);
    EXPECT_EQ(chain->RCloseFile(), mgNoErr);
}

TEST_F(RsrcChain, SearchesFirstToLast) {
    auto chain = Chain({m_a.get(), m_b.get()});
    Resource* r = nullptr;
    ASSERT_EQ(chain->RGet(kT, 1, &r), mgNoErr);
    EXPECT_EQ(Text(r), "from A");
    ASSERT_EQ(chain->RGet(kT, 2, &r), mgNoErr);
    EXPECT_EQ(Text(r), "only B");
    EXPECT_EQ(chain->RGet(kT, 3, &r), rNotFound);
    EXPECT_EQ(r, nullptr);
    ASSERT_EQ(chain->RGetNamed(kT, PName("SHARED"), &r), mgNoErr);
    EXPECT_EQ(Text(r), "from A");
    ASSERT_EQ(chain->RGetNamed(kT, PName("bee"), &r), mgNoErr);
    EXPECT_EQ(Text(r), "only B");
    int32_t exists = 0;
    EXPECT_EQ(chain->RExists(kT, 2, &exists), mgNoErr);
    EXPECT_EQ(exists, 1);
    ConstPStr s = nullptr;
    ASSERT_EQ(chain->RGetIndStringPtr(&s, 3, 1, kList), mgNoErr);
    EXPECT_EQ(FromPStr(s), "hi");
    EXPECT_EQ(chain->RGet(kT, 1, nullptr), mgArgErr);
}

TEST_F(RsrcChain, AFileThatIsNotOpenHidesTheOnesBehind) {
    auto chain = Chain({m_a.get(), m_b.get()});
    ASSERT_EQ(m_a->RCloseFile(), mgNoErr);
    Resource* r = nullptr;
    EXPECT_EQ(chain->RGet(kT, 2, &r), rFNotOpen);
    auto nullFirst = Chain({&gNULLResFile, m_b.get()});
    EXPECT_EQ(nullFirst->RGet(kT, 2, &r), rFNotOpen);
}

TEST_F(RsrcChain, ClosingClosesOwnedFilesOnly) {
    {
        auto chain = Chain({m_a.get(), m_b.get()}, 0);
        EXPECT_EQ(chain->RCloseFile(), mgNoErr);
        Resource* r = nullptr;
        EXPECT_EQ(chain->RGet(kT, 1, &r), rNotFound);
    }
    EXPECT_EQ(Get(m_a.get(), kT, 1), "from A");
    auto owning = Chain({m_a.get(), m_b.get()}, 1);
    EXPECT_EQ(owning->RCloseFile(), mgNoErr);
    int32_t n = 0;
    EXPECT_EQ(m_a->RCountTypes(&n), rFNotOpen);
    EXPECT_EQ(m_b->RCountTypes(&n), rFNotOpen);
    EXPECT_EQ(owning->RCloseFile(), mgNoErr);
}

TEST_F(RsrcChain, DoesNotSearchForHandles) {
    auto chain = Chain({m_a.get()});
    Resource* r = nullptr;
    ASSERT_EQ(chain->RGet(kT, 1, &r), mgNoErr);
    Resource* found = nullptr;
    EXPECT_EQ(chain->GetResourceForHandle(r->GetSharedDSHandle(), &found), rNotFound);
}

TEST_F(RsrcChain, NeverHoldsANullFile) {
    ResFile* files[] = {m_a.get(), nullptr};
    ResChain* c = reinterpret_cast<ResChain*>(uintptr_t(1));
    EXPECT_EQ(ResFileFactory::RNewResChain(&c, files, 2, 0), mgArgErr);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(ResFileFactory::RNewResChain(&c, nullptr, 1, 0), mgArgErr);
    EXPECT_EQ(ResFileFactory::RNewResChain(&c, files, -1, 0), mgArgErr);
    EXPECT_EQ(ResFileFactory::RNewResChain(nullptr, files, 1, 0), mgArgErr);
}

TEST_F(RsrcChain, AFileThatGoesAwayIsReplaced) {
    ZBResChain chain({m_a.get(), m_b.get(), m_a.get()}, 0);
    chain.ReplaceFile(m_a.get(), &gNULLResFile);
    Resource* r = nullptr;
    EXPECT_EQ(chain.RGet(kT, 1, &r), rFNotOpen);
    chain.ReplaceFile(&gNULLResFile, m_b.get());
    ASSERT_EQ(chain.RGet(kT, 1, &r), mgNoErr);
    EXPECT_EQ(Text(r), "from B");
}

}  // namespace ZB_FILE_LOCAL
