// Editing the map of an open resource file in memory: adding, replacing and removing.

#include "support/RsrcTestSupport.h"

#include "manager/resfile/NullResFile.h"
#include "manager/resfile/RsrcFormat.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kA = FourCC("AAAA");
constexpr uint32_t kB = FourCC("BBBB");
constexpr uint32_t kC = FourCC("CCCC");

unsigned char const* U(char const* s) {
    return reinterpret_cast<unsigned char const*>(s);
}

class RsrcEdit : public RsrcTest {
protected:
    void SetUp() override {
        RsrcTest::SetUp();
        m_file = NewMemFile();
    }

    uint8_t const* Map() const { return *dynamic_cast<ZBResFile&>(*m_file).Map(); }
    uint32_t MapField(size_t at) const { return GetBE32(Map() + at); }
    int32_t MapLength() const { return int32_t(MapField(20)); }

    MgErr Add(uint32_t type, int32_t id, std::string const& data, char const* name = nullptr) {
        PName n(name ? name : "");
        return m_file->RAddPtr(U(data.data()), int32_t(data.size()), type, id, name ? n.bytes : nullptr);
    }
    std::vector<int32_t> Ids(uint32_t type) {
        std::vector<int32_t> ids;
        int32_t count = 0;
        m_file->RCount(type, &count);
        for (int32_t i = 1; i <= count; ++i) {
            Resource* r = nullptr;
            EXPECT_EQ(m_file->RGetInd(type, i, &r), mgNoErr);
            int32_t id = 0;
            r->RGetInfo(&id, nullptr, nullptr);
            ids.push_back(id);
        }
        return ids;
    }
    std::string NameOf(uint32_t type, int32_t id) {
        Resource* r = nullptr;
        unsigned char name[256] = {};
        EXPECT_EQ(m_file->RGet(type, id, &r), mgNoErr);
        EXPECT_EQ(r->RGetInfo(nullptr, nullptr, name), mgNoErr);
        return FromPStr(name);
    }

    OwnedResFile m_file;
};

TEST_F(RsrcEdit, FreshMapHoldsTheHeaderAndNoResources) {
    EXPECT_EQ(MapField(0), FourCC("RSRC"));
    EXPECT_EQ(MapField(4), 0x0D0A0003u);
    EXPECT_EQ(MapField(8), FourCC("ZBTF"));
    EXPECT_EQ(MapField(12), FourCC("ZBCR"));
    EXPECT_EQ(MapField(16), 32u);
    EXPECT_EQ(MapField(20), 0u);
    EXPECT_EQ(MapField(24), 32u);
    EXPECT_EQ(MapField(44), 52u);
    EXPECT_EQ(MapField(48), 0u);
}

TEST_F(RsrcEdit, FirstResourceWithAOneCharacterName) {
    ASSERT_EQ(Add(kA, 7, "data", "x"), mgNoErr);
    EXPECT_EQ(MapLength(), 90);
    EXPECT_EQ(MapField(52), 0u);        // type count - 1
    EXPECT_EQ(MapField(56), kA);
    EXPECT_EQ(MapField(60), 0u);        // reference count - 1
    EXPECT_EQ(MapField(64), 16u);       // list offset from the type list
    EXPECT_EQ(MapField(48), 88u);       // name list
    EXPECT_EQ(MapField(68), 7u);        // id
    EXPECT_EQ(MapField(72), 0u);        // name offset
    EXPECT_EQ(MapField(76), 0x02u);     // changed
    EXPECT_EQ(Map()[88], 1);
    EXPECT_EQ(Map()[89], 'x');
    int32_t attrs = 0;
    ASSERT_EQ(m_file->RGetFileAttrs(&attrs), mgNoErr);
    EXPECT_EQ(attrs, rsrc::kMapChanged);
}

TEST_F(RsrcEdit, FirstResourceWithoutName) {
    ASSERT_EQ(Add(kA, 7, "data"), mgNoErr);
    EXPECT_EQ(MapLength(), 88);
    EXPECT_EQ(MapField(48), 0u);
    EXPECT_EQ(MapField(72), 0xFFFFFFFFu);
}

TEST_F(RsrcEdit, IdsStayAscendingAndDuplicatesAreRefused) {
    ASSERT_EQ(Add(kA, 3, "three"), mgNoErr);
    ASSERT_EQ(Add(kA, 9, "nine"), mgNoErr);
    ASSERT_EQ(Add(kA, 5, "five"), mgNoErr);
    EXPECT_EQ(Ids(kA), (std::vector<int32_t>{3, 5, 9}));
    EXPECT_EQ(Add(kA, 9, "again"), rBadResource);
    EXPECT_EQ(Get(m_file.get(), kA, 9), "nine");
    ASSERT_EQ(Add(kA, -5, "minus"), mgNoErr);
    ASSERT_EQ(Add(kA, 0, "zero"), mgNoErr);
    ASSERT_EQ(Add(kA, 128, "big"), mgNoErr);
    EXPECT_EQ(Ids(kA), (std::vector<int32_t>{-5, 0, 3, 5, 9, 128}));
}

TEST_F(RsrcEdit, NewTypesGoLastWithTheirReferenceAfterAllOthers) {
    ASSERT_EQ(Add(kB, 1, "b1", "bee"), mgNoErr);
    ASSERT_EQ(Add(kA, 2, "a2", "ay"), mgNoErr);
    ASSERT_EQ(Add(kB, 0, "b0"), mgNoErr);
    ASSERT_EQ(Add(kC, 5, "c5", "sea"), mgNoErr);
    uint32_t type = 0;
    const uint32_t order[] = {kB, kA, kC};
    for (int32_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(m_file->RGetIndType(&type, i), mgNoErr);
        EXPECT_EQ(type, order[i - 1]);
    }
    // Type list at 52: count - 1, then (code, count - 1, list offset) per type.
    EXPECT_EQ(MapField(52), 2u);
    const uint32_t refs = 4 + 3 * 12;
    EXPECT_EQ(MapField(64), refs);
    EXPECT_EQ(MapField(76), refs + 2 * 20);
    EXPECT_EQ(MapField(88), refs + 3 * 20);
    EXPECT_EQ(MapField(52 + refs + 3 * 20), 5u);  // CCCC 5 is the last reference
    EXPECT_EQ(MapField(48), 52 + refs + 4 * 20);
    EXPECT_EQ(NameOf(kB, 1), "bee");
    EXPECT_EQ(NameOf(kA, 2), "ay");
    EXPECT_EQ(NameOf(kB, 0), "");
    EXPECT_EQ(NameOf(kC, 5), "sea");
    EXPECT_EQ(MapLength(), int32_t(52 + refs + 4 * 20 + 4 + 3 + 4));
}

TEST_F(RsrcEdit, RemovingNamedResourcesShrinksTheNamesBehind) {
    ASSERT_EQ(Add(kA, 1, "a1", "first"), mgNoErr);
    ASSERT_EQ(Add(kA, 2, "a2", "second"), mgNoErr);
    ASSERT_EQ(Add(kB, 3, "b3"), mgNoErr);
    ASSERT_EQ(Add(kB, 4, "b4", "fourth"), mgNoErr);
    const int32_t before = MapLength();
    Resource* r = nullptr;
    ASSERT_EQ(m_file->RGet(kA, 1, &r), mgNoErr);
    ASSERT_EQ(m_file->RRemove(r), mgNoErr);
    EXPECT_EQ(MapLength(), before - 20 - 6);
    EXPECT_EQ(NameOf(kA, 2), "second");
    EXPECT_EQ(NameOf(kB, 4), "fourth");
    // "second" now starts the name list, "fourth" follows it.
    const uint32_t nameList = MapField(48);
    EXPECT_EQ(Map()[nameList], 6);
    EXPECT_EQ(Map()[nameList + 7], 6);
    ASSERT_EQ(m_file->RGet(kA, 2, &r), mgNoErr);
    ASSERT_EQ(m_file->RRemove(r), mgNoErr);  // its type goes too
    int32_t types = 0;
    ASSERT_EQ(m_file->RCountTypes(&types), mgNoErr);
    EXPECT_EQ(types, 1);
    EXPECT_EQ(Ids(kB), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(NameOf(kB, 4), "fourth");
    EXPECT_EQ(MapLength(), 52 + 4 + 12 + 40 + 7);
}

TEST_F(RsrcEdit, RemovingFromANamelessMapKeepsItNameless) {
    ASSERT_EQ(Add(kA, 1, "a1"), mgNoErr);
    ASSERT_EQ(Add(kA, 2, "a2"), mgNoErr);
    ASSERT_EQ(Add(kB, 3, "b3"), mgNoErr);
    Resource* r = nullptr;
    ASSERT_EQ(m_file->RGet(kA, 1, &r), mgNoErr);
    ASSERT_EQ(m_file->RRemove(r), mgNoErr);
    EXPECT_EQ(MapField(48), 0u);
    EXPECT_EQ(MapLength(), 52 + 4 + 24 + 40);
    EXPECT_EQ(Get(m_file.get(), kA, 2), "a2");
    EXPECT_EQ(Get(m_file.get(), kB, 3), "b3");
    ASSERT_EQ(m_file->RGet(kB, 3, &r), mgNoErr);
    ASSERT_EQ(m_file->RRemove(r), mgNoErr);
    EXPECT_EQ(MapLength(), 52 + 4 + 12 + 20);
}

TEST_F(RsrcEdit, RemovingTheLastResourceLeavesTheEmptyMap) {
    ASSERT_EQ(Add(kA, 1, "a1", "name"), mgNoErr);
    Resource* r = nullptr;
    ASSERT_EQ(m_file->RGet(kA, 1, &r), mgNoErr);
    ASSERT_EQ(m_file->RRemove(r), mgNoErr);
    EXPECT_EQ(MapField(16), 32u);
    EXPECT_EQ(MapField(20), 0u);
    EXPECT_EQ(MapField(24), 32u);
    EXPECT_EQ(MapField(28), 0u);
    EXPECT_EQ(MapField(48), 0u);
    int32_t types = -1;
    ASSERT_EQ(m_file->RCountTypes(&types), mgNoErr);
    EXPECT_EQ(types, 0);
    ASSERT_EQ(Add(kB, 2, "b2", "again"), mgNoErr);
    EXPECT_EQ(MapLength(), 52 + 36 + 6);
    EXPECT_EQ(NameOf(kB, 2), "again");
}

TEST_F(RsrcEdit, RemovalChecks) {
    ASSERT_EQ(Add(kA, 1, "a1"), mgNoErr);
    ASSERT_EQ(Add(kA, 2, "a2"), mgNoErr);
    Resource* r = nullptr;
    ASSERT_EQ(m_file->RGet(kA, 1, &r), mgNoErr);
    ASSERT_EQ(r->RSetAttrs(rsrc::kResProtected), mgNoErr);
    EXPECT_EQ(m_file->RRemove(r), rNotFound);
    EXPECT_EQ(Get(m_file.get(), kA, 1), "a1");
    EXPECT_EQ(m_file->RRemove(nullptr), mgArgErr);
    OwnedResFile other = NewMemFile();
    EXPECT_EQ(other->RRemove(r), rNotFound);
    EXPECT_EQ(m_file->RRemove(&gNULLResource), rNotFound);
}

TEST_F(RsrcEdit, AddingHandles) {
    CapturedReports reports;
    UHandle h = HandleOf(BytesOf("handle data"));
    ASSERT_EQ(m_file->RAdd(h, kA, 1, nullptr), mgNoErr);
    Resource* r = nullptr;
    ASSERT_EQ(m_file->RGet(kA, 1, &r), mgNoErr);
    EXPECT_EQ(r->GetSharedDSHandle(), h);
    UHandle dup = HandleOf(BytesOf("dup"));
    EXPECT_EQ(m_file->RAdd(dup, kA, 1, nullptr), rBadResource);
    EXPECT_EQ(HandleText(dup), "dup");
    DSDisposeHandle(dup);
    EXPECT_EQ(m_file->RAdd(nullptr, kA, 2, nullptr), rBadResource);
    uint8_t notAHandle[16] = {};
    EXPECT_EQ(m_file->RAdd(reinterpret_cast<UHandle>(notAHandle), kA, 2, nullptr), mZoneErr);
    EXPECT_TRUE(reports.contains("RAdd of non-DS Handle"));
    EXPECT_EQ(m_file->RAddPtr(nullptr, 1, kA, 2, nullptr), rBadResource);
    EXPECT_EQ(m_file->RAddPtr(U("x"), -1, kA, 2, nullptr), mgArgErr);
    ASSERT_EQ(m_file->RAddPtr(U("x"), 0, kA, 2, nullptr), mgNoErr);
    EXPECT_EQ(Get(m_file.get(), kA, 2), "");
}

TEST_F(RsrcEdit, Replacing) {
    ASSERT_EQ(Add(kA, 1, "original"), mgNoErr);
    Resource* r = nullptr;
    ASSERT_EQ(m_file->RGet(kA, 1, &r), mgNoErr);
    ASSERT_EQ(r->RSetAttrs(0), mgNoErr);
    ASSERT_EQ(m_file->RReplacePtr(U("new bytes"), 9, kA, 1), mgNoErr);
    EXPECT_EQ(Get(m_file.get(), kA, 1), "new bytes");
    int32_t attrs = 0;
    ASSERT_EQ(r->RGetAttrs(&attrs), mgNoErr);
    EXPECT_EQ(attrs, rsrc::kResChanged);
    // From the resource's own bytes.
    ASSERT_EQ(m_file->RReplacePtr(static_cast<unsigned char const*>(r->GetData()) + 4, 5, kA, 1), mgNoErr);
    EXPECT_EQ(Get(m_file.get(), kA, 1), "bytes");
    UHandle h = HandleOf(BytesOf("from a handle"));
    ASSERT_EQ(m_file->RReplaceDSHandle(h, kA, 1), mgNoErr);
    EXPECT_EQ(Get(m_file.get(), kA, 1), "from a handle");
    EXPECT_NE(r->GetSharedDSHandle(), h);
    EXPECT_EQ(m_file->RReplaceDSHandle(h, kA, 2), rBadResource);
    EXPECT_EQ(m_file->RReplacePtr(U("x"), 1, kA, 2), rBadResource);
    EXPECT_EQ(m_file->RReplaceDSHandle(nullptr, kA, 1), rBadResource);
    EXPECT_EQ(m_file->RReplacePtr(nullptr, 1, kA, 1), rBadResource);
    DSDisposeHandle(h);
}

TEST_F(RsrcEdit, FileAttributes) {
    ASSERT_EQ(m_file->RSetFileAttrs(0x1000), mgNoErr);
    int32_t attrs = 0;
    ASSERT_EQ(m_file->RGetFileAttrs(&attrs), mgNoErr);
    EXPECT_EQ(attrs, 0x1000);
    CapturedReports reports;
    ASSERT_EQ(m_file->RSetFileAttrs(rsrc::kMapReadOnly), mgNoErr);
    EXPECT_EQ(m_file->RSetFileAttrs(0), fNoPerm);
    EXPECT_TRUE(reports.contains("Tried to call RSetFileAttrs on a readonly file"));
    EXPECT_EQ(Add(kA, 1, "x"), fNoPerm);
}

}  // namespace ZB_FILE_LOCAL
