// Saved type lists stored as resources: written into a resource file, read
// back after the file is closed and opened again, and refused when the
// resource is missing or its bytes do not hold a saved type.

#include "support/RsrcTestSupport.h"

#include "manager/resfile/RsrcErrors.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/saved/TDTypeResource.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr uint32_t kTypeRes = FourCC("TDTL");
constexpr uint32_t kOther = FourCC("OTHR");
constexpr uint32_t kVersion = kFlatTDCurrentVersion;

class TypeResourceTest : public RsrcTest {
protected:
    void TearDown() override {
        for (RsrcFile_t* r : m_open)
            RCloseFile(r);
    }

    // An empty resource file of the name, open for writing.
    RsrcFile_t* Create(std::string const& name = "t.rsrc") {
        OwnedPath p = PathOf(name);
        EXPECT_EQ(RCreateFile(p.get(), 1, FourCC("ZBCR"), FourCC("ZBTF"), 0666), mgNoErr);
        return Open(name, 0);
    }
    RsrcFile_t* Open(std::string const& name = "t.rsrc", int32_t permission = 1) {
        OwnedPath p = PathOf(name);
        RsrcFile_t* r = nullptr;
        EXPECT_EQ(ROpenFile(p.get(), permission, &r, nullptr, nullptr), mgNoErr);
        m_open.push_back(r);
        return r;
    }
    // An image of the bytes, opened in memory.
    RsrcFile_t* OpenImage(Bytes const& image) {
        RsrcFile_t* r = nullptr;
        UHandle h = HandleOf(image);
        EXPECT_EQ(ROpenFileRefnum(nullptr, 1, &r, nullptr, nullptr, h), mgNoErr);
        m_open.push_back(r);
        return r;
    }
    void Close(RsrcFile_t* r) {
        EXPECT_EQ(RCloseFile(r), mgNoErr);
        m_open.erase(std::remove(m_open.begin(), m_open.end(), r), m_open.end());
    }

    static Bytes Stored(RsrcFile_t* r, int32_t id, uint32_t type = kTypeRes) {
        UHandle h = nullptr;
        EXPECT_EQ(RGet(r, type, id, &h), mgNoErr);
        return h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes{};
    }
    static int32_t Count(RsrcFile_t* r, uint32_t type = kTypeRes) {
        int32_t n = -1;
        EXPECT_EQ(RCount(r, type, &n), mgNoErr);
        return n;
    }

    std::vector<RsrcFile_t*> m_open;
};

// Descriptors whose records use the frame's parts: sub-records, names,
// typedef prefixes.
std::vector<TDR> Samples() {
    return {FromFlat(Bool()),
            FromFlat(I32()),
            FromFlat(Named(String(), "text")),
            FromFlat(Cluster({I32(), Named(Bool(), "flag"), I32()})),
            FromFlat(Array({-1, 4}, Cluster({String(), I32()}))),
            FromFlat(Typedef(Cluster({I32(), Bool()}), 7, "Pair.ctl"))};
}

void ExpectSameType(TDR const& a, TDR const& b) {
    ASSERT_FALSE(a.IsEmpty());
    ASSERT_FALSE(b.IsEmpty());
    EXPECT_EQ(CmpTDs(a.GetTDImpPtr().get(), b.GetTDImpPtr().get(), kCmpNames | kCmpPartNames | kCmpFlags), 0);
    EXPECT_EQ(FlatOf(a), FlatOf(b));
}

TEST_F(TypeResourceTest, OneTypePerResourceSurvivesClosingTheFile) {
    std::vector<TDR> const types = Samples();
    RsrcFile_t* w = Create();
    for (size_t i = 0; i < types.size(); ++i)
        ASSERT_EQ(WriteTypeResource(int32_t(128 + i), w, kTypeRes, kVersion, types[i]), mgNoErr) << i;
    Close(w);

    RsrcFile_t* r = Open();
    EXPECT_EQ(Count(r), int32_t(types.size()));
    for (size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Stored(r, int32_t(128 + i)), SavedOf({types[i]}));
        int32_t id = 0;
        unsigned char name[256] = {0xFF};
        UHandle h = nullptr;
        ASSERT_EQ(RGet(r, kTypeRes, int32_t(128 + i), &h), mgNoErr);
        ASSERT_EQ(RGetInfo(h, &id, nullptr, name), mgNoErr);
        EXPECT_EQ(name[0], 0);
        TDR back;
        ASSERT_EQ(ReadTypeResource(int32_t(128 + i), r, kTypeRes, kVersion, nullptr, &back), mgNoErr);
        ExpectSameType(back, types[i]);
    }
}

TEST_F(TypeResourceTest, ListWithWordsKeepsItsTrailer) {
    std::vector<TDR> const types = Samples();
    TDR const shared = types[3];
    std::vector<TDR> entries = {shared, types[1], shared, types[5]};
    std::vector<uint32_t> const words = {0, 0x7FFF, 0x8000, 0x12345678};
    TMTypeList list;
    for (TDR const& td : entries)
        list.AppendType(td.GetTDImpPtr());
    RsrcFile_t* w = Create();
    ASSERT_EQ(WriteTypeListResource(300, w, kTypeRes, kVersion, &list, words.data(), 0), mgNoErr);
    Close(w);

    RsrcFile_t* r = Open();
    Bytes const stored = Stored(r, 300);
    EXPECT_EQ(stored, SavedOf(entries, words));
    std::vector<TDR> back;
    std::vector<uint32_t> backWords;
    ASSERT_EQ(TypesOf(stored, &back, &backWords), mgNoErr);
    ASSERT_EQ(back.size(), entries.size());
    for (size_t i = 0; i < back.size(); ++i)
        ExpectSameType(back[i], entries[i]);
    EXPECT_EQ(backWords, words);
    // More than one entry is not one type.
    CapturedReports reports;
    TDR one = types[0];
    EXPECT_EQ(ReadTypeResource(300, r, kTypeRes, kVersion, nullptr, &one), bogusError);
    EXPECT_EQ(one, types[0]);
}

TEST_F(TypeResourceTest, SkippedEmptyEntriesRepeatThePreviousIndex) {
    TDR const b = FromFlat(Bool());
    TMTypeList list;
    list.AppendType(b.GetTDImpPtr());
    list.AppendType(TDImpPtr());
    RsrcFile_t* w = Create();
    EXPECT_EQ(WriteTypeListResource(1, w, kTypeRes, kVersion, &list, nullptr, 0), bogusError);
    EXPECT_EQ(Count(w), 0);
    ASSERT_EQ(WriteTypeListResource(1, w, kTypeRes, kVersion, &list, nullptr, 1), mgNoErr);
    EXPECT_EQ(Stored(w, 1), (Bytes{0, 0, 0, 1, 0x00, 0x04, 0x00, 0x21, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}));
    // No list at all is a list of none.
    ASSERT_EQ(WriteTypeListResource(2, w, kTypeRes, kVersion, nullptr, nullptr, 0), mgNoErr);
    EXPECT_EQ(Stored(w, 2), (Bytes{0, 0, 0, 0, 0, 0}));
    TDR none = b;
    EXPECT_EQ(ReadTypeResource(2, w, kTypeRes, kVersion, nullptr, &none), mgNoErr);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(TypeResourceTest, RefusedWritesAddNothing) {
    TDR const b = FromFlat(Bool());
    TDR const i = FromFlat(I32());
    RsrcFile_t* w = Create();
    // An empty descriptor is an entry without a type.
    EXPECT_EQ(WriteTypeResource(5, w, kTypeRes, kVersion, TDR()), bogusError);
    EXPECT_EQ(Count(w), 0);
    ASSERT_EQ(WriteTypeResource(5, w, kTypeRes, kVersion, b), mgNoErr);
    EXPECT_EQ(WriteTypeResource(5, w, kTypeRes, kVersion, i), rBadResource);
    EXPECT_EQ(Count(w), 1);
    EXPECT_EQ(Stored(w, 5), SavedOf({b}));
    EXPECT_EQ(WriteTypeResource(5, nullptr, kTypeRes, kVersion, b), rFNotOpen);
    Close(w);

    RsrcFile_t* r = Open("t.rsrc", 1);
    EXPECT_EQ(WriteTypeResource(6, r, kTypeRes, kVersion, i), fNoPerm);
    EXPECT_EQ(Count(r), 1);
    // A chain is for lookups only: nothing can be added through it.
    RsrcFile_t* chain = nullptr;
    ASSERT_EQ(RNewResChain(&chain, 1, &r), mgNoErr);
    EXPECT_EQ(WriteTypeResource(6, chain, kTypeRes, kVersion, i), rFNotOpen);
    TDR back;
    EXPECT_EQ(ReadTypeResource(5, chain, kTypeRes, kVersion, nullptr, &back), mgNoErr);
    ExpectSameType(back, b);
    EXPECT_EQ(RDisposeRefnum(chain), mgNoErr);
}

TEST_F(TypeResourceTest, MissingResourcesGiveTheResourceManagersError) {
    TDR const b = FromFlat(Bool());
    RsrcFile_t* w = Create();
    ASSERT_EQ(WriteTypeResource(1, w, kTypeRes, kVersion, b), mgNoErr);
    TDR kept = b;
    EXPECT_EQ(ReadTypeResource(2, w, kTypeRes, kVersion, nullptr, &kept), rNotFound);
    EXPECT_EQ(ReadTypeResource(1, w, kOther, kVersion, nullptr, &kept), rNotFound);
    EXPECT_EQ(ReadTypeResource(1, nullptr, kTypeRes, kVersion, nullptr, &kept), rFNotOpen);
    EXPECT_EQ(kept, b);
    EXPECT_EQ(ReadTypeResource(1, w, kTypeRes, kVersion, nullptr, nullptr), mgArgErr);
}

struct BadBlock {
    char const* what;
    Bytes bytes;
    MgErr err;
};

// Blocks that do not hold a saved type; each is stored as it is and read
// back with its error, leaving the out handle alone.
TEST_F(TypeResourceTest, BadBytesAreRefused) {
    std::vector<BadBlock> const cases = {
        {"no bytes", {}, 74},
        {"count cut short", {0, 0, 0}, 74},
        {"more records than present", {0, 0, 0, 2, 0x00, 0x04, 0x00, 0x21}, mFullErr},
        {"huge record count", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x21, 0x00, 0x01, 0x00, 0x00}, mFullErr},
        {"record cut inside its type word", {0, 0, 0, 1, 0x00, 0x04, 0x00}, mFullErr},
        {"name flag without a name", {0, 0, 0, 1, 0x00, 0x04, 0x40, 0x21}, mFullErr},
        {"typedef prefix cut short", {0, 0, 0, 1, 0x00, 0x10, 0x00, 0xF1, 0x00}, mFullErr},
        {"element index beyond the records", {0, 0, 0, 1, 0x00, 0x08, 0x00, 0x50, 0x00, 0x01, 0x00, 0x05, 0x00,
                                              0x01, 0x00, 0x00}, mFullErr},
        {"unknown type code", {0, 0, 0, 1, 0x00, 0x04, 0x00, 0xEE, 0x00, 0x01, 0x00, 0x00}, mFullErr},
        {"no trailer", {0, 0, 0, 1, 0x00, 0x04, 0x00, 0x21}, 74},
        {"trailer index missing", {0, 0, 0, 1, 0x00, 0x04, 0x00, 0x21, 0x00, 0x01}, 74},
        {"trailer count beyond the block", {0, 0, 0, 1, 0x00, 0x04, 0x00, 0x21, 0x7F, 0xFF, 0x00, 0x00}, 74},
        {"wide trailer count", {0, 0, 0, 1, 0x00, 0x04, 0x00, 0x21, 0xFF, 0xFF, 0xFF, 0xFF}, 74},
        {"two entries", {0, 0, 0, 1, 0x00, 0x04, 0x00, 0x21, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}, bogusError},
    };
    RsrcFile_t* w = Create();
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ(RAdd(HandleOf(cases[i].bytes), w, kTypeRes, int32_t(i), nullptr), mgNoErr);
    Close(w);
    RsrcFile_t* r = Open();
    TDR const marker = FromFlat(I32());
    CapturedReports reports;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        TDR td = marker;
        EXPECT_EQ(ReadTypeResource(int32_t(i), r, kTypeRes, kVersion, nullptr, &td), cases[i].err);
        EXPECT_EQ(td, marker);
    }
}

// A block cut short inside the file: the bytes after it (padding, the next
// resource) would complete it, but reading stops at the resource's end.
TEST_F(TypeResourceTest, ReadingStopsAtTheResourcesEnd) {
    Bytes const whole = SavedOf({FromFlat(Bool())});
    ASSERT_EQ(whole.size(), 12u);
    std::string const cut(whole.begin(), whole.end() - 2);
    std::string const full(whole.begin(), whole.end());
    ImageSpec spec;
    spec.res = {{kTypeRes, 1, cut}, {kTypeRes, 2, full}};
    Bytes const image = spec.Build().bytes;
    WriteFile("cut.rsrc", image);
    for (RsrcFile_t* r : {Open("cut.rsrc"), OpenImage(image)}) {
        TDR td;
        EXPECT_EQ(ReadTypeResource(1, r, kTypeRes, kVersion, nullptr, &td), 74);
        EXPECT_TRUE(td.IsEmpty());
        EXPECT_EQ(ReadTypeResource(2, r, kTypeRes, kVersion, nullptr, &td), mgNoErr);
        ExpectSameType(td, FromFlat(Bool()));
    }
}

// The handle handed out for a resource of an image is a copy; when it no
// longer holds the resource's size it is not read at all.
TEST_F(TypeResourceTest, HandleThatDiffersFromTheResourceIsRefused) {
    Bytes const whole = SavedOf({FromFlat(Bool())});
    ImageSpec spec;
    spec.res = {{kTypeRes, 1, std::string(whole.begin(), whole.end())}};
    RsrcFile_t* r = OpenImage(spec.Build().bytes);
    UHandle h = nullptr;
    ASSERT_EQ(RGet(r, kTypeRes, 1, &h), mgNoErr);
    ASSERT_EQ(DSSetHandleSize(h, 8), mgNoErr);
    TDR td;
    EXPECT_EQ(ReadTypeResource(1, r, kTypeRes, kVersion, nullptr, &td), rBadResource);
    EXPECT_TRUE(td.IsEmpty());
}

}  // namespace ZB_FILE_LOCAL
