// Lookups in open resource files and the loaded resources they hand out.

#include "support/RsrcTestSupport.h"

#include "manager/resfile/RsrcFormat.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kA = FourCC("AAAA");
constexpr uint32_t kB = FourCC("BBBB");
constexpr uint32_t kList = FourCC("STR#");

std::string StrList(std::initializer_list<std::string> items, int16_t count) {
    std::string s;
    s.push_back(char(uint16_t(count) >> 8));
    s.push_back(char(count & 0xFF));
    for (std::string const& i : items) {
        s.push_back(char(i.size()));
        s += i;
    }
    return s;
}

class RsrcLookup : public RsrcTest {
protected:
    void SetUp() override {
        RsrcTest::SetUp();
        ImageSpec s;
        s.res = {{kA, 3, "three", "Third"},
                 {kA, 1, "one", "First"},
                 {kA, 2, "", "Empty"},
                 {kB, 128, "b128"},
                 {kB, 129, "b129"},
                 {kB, 130, "b130"},
                 {kList, 5, StrList({"ab", "c"}, 2)},
                 {kList, 6, StrList({"ab", "c"}, -1)},
                 {kList, 7, StrList({"ab", "c"}, 3)},
                 {kList, 8, StrList({"ab"}, 1).substr(0, 3)},
                 {kList, 9, "\x01"}};
        m_image = s.Build().bytes;
        MgErr err = -1;
        m_file = OpenBytes(m_image, 0, &err);
        ASSERT_EQ(err, mgNoErr);
    }

    Resource* MustGet(uint32_t type, int32_t id) {
        Resource* r = nullptr;
        EXPECT_EQ(m_file->RGet(type, id, &r), mgNoErr);
        return r;
    }

    Bytes m_image;
    OwnedResFile m_file;
};

TEST_F(RsrcLookup, GetTwiceGivesTheSameObjectAndReleaseMakesANewOne) {
    Resource* first = MustGet(kA, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(MustGet(kA, 1), first);
    EXPECT_EQ(Text(first), "one");
    EXPECT_EQ(first->RRelease(), mgNoErr);
    Resource* again = MustGet(kA, 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(Text(again), "one");
    Resource* missing = reinterpret_cast<Resource*>(uintptr_t(1));
    EXPECT_EQ(m_file->RGet(kA, 4, &missing), rNotFound);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(m_file->RGet(FourCC("ZZZZ"), 1, &missing), rNotFound);
    EXPECT_EQ(m_file->RGet(kA, 1, nullptr), mgArgErr);
}

TEST_F(RsrcLookup, ByIndexInAscendingIdOrder) {
    Resource* r = nullptr;
    int32_t count = 0;
    ASSERT_EQ(m_file->RCount(kA, &count), mgNoErr);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(m_file->RGetInd(kA, 0, &r), rNotFound);
    EXPECT_EQ(m_file->RGetInd(kA, count + 1, &r), rNotFound);
    EXPECT_EQ(m_file->RGetInd(kA, -1, &r), rNotFound);
    EXPECT_EQ(m_file->RGetInd(FourCC("ZZZZ"), 1, &r), rNotFound);
    for (int32_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(m_file->RGetInd(kA, i, &r), mgNoErr);
        int32_t id = 0;
        uint32_t type = 0;
        ASSERT_EQ(r->RGetInfo(&id, &type, nullptr), mgNoErr);
        EXPECT_EQ(id, i);
        EXPECT_EQ(type, kA);
    }
    EXPECT_EQ(m_file->RGetInd(kA, 1, nullptr), mgArgErr);
}

TEST_F(RsrcLookup, ByNameIgnoringCase) {
    Resource* r = nullptr;
    ASSERT_EQ(m_file->RGetNamed(kA, PName("tHIRD"), &r), mgNoErr);
    EXPECT_EQ(Text(r), "three");
    EXPECT_EQ(MustGet(kA, 3), r);
    EXPECT_EQ(m_file->RGetNamed(kA, PName("Fourth"), &r), rNotFound);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(m_file->RGetNamed(kB, PName("b128"), &r), rNotFound);
    EXPECT_EQ(m_file->RGetNamed(FourCC("ZZZZ"), PName("First"), &r), rNotFound);
}

TEST_F(RsrcLookup, CountsTypesAndExistence) {
    int32_t count = -1;
    EXPECT_EQ(m_file->RCountTypes(&count), mgNoErr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(m_file->RCount(FourCC("ZZZZ"), &count), mgNoErr);
    EXPECT_EQ(count, 0);
    uint32_t type = 0;
    const uint32_t expected[] = {kA, kB, kList};
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(m_file->RGetIndType(&type, i), mgNoErr);
        EXPECT_EQ(type, expected[i - 1]);
    }
    type = 1;
    EXPECT_EQ(m_file->RGetIndType(&type, 0), rNotFound);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(m_file->RGetIndType(&type, 4), rNotFound);
    int32_t exists = -1;
    EXPECT_EQ(m_file->RExists(kB, 129, &exists), mgNoErr);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(m_file->RExists(kB, 131, &exists), rNotFound);
    EXPECT_EQ(exists, 0);
}

TEST_F(RsrcLookup, StringListEntries) {
    ConstPStr s = nullptr;
    ASSERT_EQ(m_file->RGetIndStringPtr(&s, 5, 1, kList), mgNoErr);
    EXPECT_EQ(FromPStr(s), "ab");
    ASSERT_EQ(m_file->RGetIndStringPtr(&s, 5, 2, kList), mgNoErr);
    EXPECT_EQ(FromPStr(s), "c");
    EXPECT_EQ(s, static_cast<uint8_t const*>(MustGet(kList, 5)->GetData()) + 5);
    struct Case {
        int32_t id;
        int32_t index;
        MgErr err;
    } cases[] = {
        {5, 0, rNotFound}, {5, 3, rNotFound}, {5, -1, rNotFound},
        {6, 1, rNotFound},  // a negative count
        {7, 3, rNotFound},  // the count promises more strings than there are
        {7, 2, mgNoErr},   {8, 1, rNotFound},  // the string runs past the resource
        {9, 1, rNotFound},                     // shorter than the count
        {10, 1, rNotFound},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << "/" << c.index);
        s = reinterpret_cast<ConstPStr>("x");
        EXPECT_EQ(m_file->RGetIndStringPtr(&s, c.id, c.index, kList), c.err);
        if (c.err) {
            EXPECT_EQ(s, nullptr);
        }
    }
}

TEST_F(RsrcLookup, UniqueIds) {
    gUID = 128;
    int32_t id = 0;
    EXPECT_EQ(m_file->RUniqueID(kB, &id), mgNoErr);
    EXPECT_EQ(id, 131);
    EXPECT_EQ(gUID, 129);
    EXPECT_EQ(m_file->RUniqueID(FourCC("ZZZZ"), &id), mgNoErr);
    EXPECT_EQ(id, 129);
    EXPECT_EQ(gUID, 130);
    gUID = 5;
    EXPECT_EQ(m_file->RUniqueID(FourCC("ZZZZ"), &id), mgNoErr);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(gUID, 128);
    gUID = 0x7FFFFFF + 1;
    EXPECT_EQ(m_file->RUniqueID(kB, &id), rNotFound);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(gUID, 0x7FFFFFF + 1);

    OwnedResFile empty = NewMemFile();
    gUID = 140;
    EXPECT_EQ(empty->RUniqueID(kB, &id), mgNoErr);
    EXPECT_EQ(id, 128);
    EXPECT_EQ(gUID, 140);

    ASSERT_EQ(m_file->RCloseFile(), mgNoErr);
    id = 77;
    EXPECT_EQ(m_file->RUniqueID(kB, &id), rFNotOpen);
    EXPECT_EQ(id, 0);
}

TEST_F(RsrcLookup, ChangedResourcesCannotBeReleasedOrDetached) {
    CapturedReports reports;
    Resource* r = MustGet(kA, 1);
    ASSERT_EQ(r->RChanged(), mgNoErr);
    int32_t attrs = 0;
    ASSERT_EQ(r->RGetAttrs(&attrs), mgNoErr);
    EXPECT_EQ(attrs & rsrc::kResChanged, rsrc::kResChanged);
    ASSERT_EQ(m_file->RGetFileAttrs(&attrs), mgNoErr);
    EXPECT_EQ(attrs & rsrc::kMapChanged, rsrc::kMapChanged);
    EXPECT_EQ(r->RRelease(), mgArgErr);
    EXPECT_TRUE(reports.contains("!!! Tried to release a changed resource"));
    EXPECT_EQ(MustGet(kA, 1), r);
    EXPECT_EQ(r->DetachResource(), rNotFound);
    EXPECT_TRUE(reports.contains("!!! Tried to detach a changed resource"));
    EXPECT_EQ(MustGet(kA, 1), r);
}

TEST_F(RsrcLookup, DetachedResourcesBelongToTheCaller) {
    Resource* r = MustGet(kA, 3);
    UHandle h = r->GetSharedDSHandle();
    ASSERT_TRUE(h);
    ASSERT_EQ(r->DetachResource(), mgNoErr);
    EXPECT_EQ(r->GetData(), nullptr);
    EXPECT_EQ(r->GetSize(), 0);
    int32_t size = 0;
    EXPECT_EQ(r->RSize(&size), rFNotOpen);
    EXPECT_EQ(r->DetachResource(), rFNotOpen);
    Resource* found = nullptr;
    EXPECT_EQ(m_file->GetResourceForHandle(h, &found), rNotFound);
    delete r;
    EXPECT_EQ(HandleText(h), "three");
    Resource* again = MustGet(kA, 3);
    EXPECT_EQ(Text(again), "three");
    EXPECT_NE(again->GetSharedDSHandle(), h);
    DSDisposeHandle(h);
}

TEST_F(RsrcLookup, InformationAndAttributes) {
    Resource* r = MustGet(kA, 2);
    int32_t size = -5;
    EXPECT_EQ(r->RSize(&size), mgNoErr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(r->RSize(nullptr), mgArgErr);
    EXPECT_EQ(r->RGetAttrs(nullptr), mgArgErr);
    unsigned char name[256] = {};
    int32_t id = 0;
    uint32_t type = 0;
    ASSERT_EQ(r->RGetInfo(&id, &type, name), mgNoErr);
    EXPECT_EQ(FromPStr(name), "Empty");
    EXPECT_EQ(id, 2);
    ASSERT_EQ(MustGet(kB, 128)->RGetInfo(nullptr, nullptr, name), mgNoErr);
    EXPECT_EQ(FromPStr(name), "");
    ASSERT_EQ(r->RSetAttrs(0x1234), mgNoErr);
    int32_t attrs = 0;
    ASSERT_EQ(r->RGetAttrs(&attrs), mgNoErr);
    EXPECT_EQ(attrs, 0x1234);
}

TEST_F(RsrcLookup, ResourceForHandle) {
    Resource* r = MustGet(kB, 130);
    Resource* other = MustGet(kB, 128);
    Resource* found = nullptr;
    ASSERT_EQ(m_file->GetResourceForHandle(r->GetSharedDSHandle(), &found), mgNoErr);
    EXPECT_EQ(found, r);
    ASSERT_EQ(m_file->GetResourceForHandle(other->GetSharedDSHandle(), &found), mgNoErr);
    EXPECT_EQ(found, other);
    EXPECT_EQ(m_file->GetResourceForHandle(nullptr, &found), rNotFound);
    UHandle foreign = DSNewHandle(4);
    EXPECT_EQ(m_file->GetResourceForHandle(foreign, &found), rNotFound);
    EXPECT_EQ(found, nullptr);
    DSDisposeHandle(foreign);
}

TEST_F(RsrcLookup, ImageResourcesPointIntoTheImage) {
    MgErr err = -1;
    OwnedResFile image = OpenImage(m_image, &err);
    ASSERT_EQ(err, mgNoErr);
    Resource* r = nullptr;
    ASSERT_EQ(image->RGet(kB, 129, &r), mgNoErr);
    Resource* whole = nullptr;
    ASSERT_EQ(image->RGet(kA, 3, &whole), mgNoErr);
    // "three" is the first record of the image: its bytes follow its length word at 32.
    uint8_t const* bytes = static_cast<uint8_t const*>(whole->GetData());
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(bytes), 5), "three");
    EXPECT_EQ(GetBE32(bytes - 4), 5u);
    UHandle copy = r->GetSharedDSHandle();
    ASSERT_TRUE(copy);
    EXPECT_NE(static_cast<void*>(*copy), r->GetData());
    EXPECT_EQ(r->GetSharedDSHandle(), copy);
    EXPECT_EQ(HandleText(copy), "b129");
    EXPECT_TRUE(r->ContainsHandle(copy));
    Resource* found = nullptr;
    ASSERT_EQ(image->GetResourceForHandle(copy, &found), mgNoErr);
    EXPECT_EQ(found, r);
}

TEST_F(RsrcLookup, EveryOperationOfAClosedFileGivesNotOpen) {
    Resource* r = MustGet(kA, 1);
    ASSERT_TRUE(r);
    ASSERT_EQ(m_file->RCloseFile(), mgNoErr);
    int32_t n = 0;
    uint32_t type = 0;
    ConstPStr s = nullptr;
    unsigned char const byte = 1;
    EXPECT_EQ(m_file->RCloseFile(), rFNotOpen);
    EXPECT_EQ(m_file->RGet(kA, 1, &r), rFNotOpen);
    EXPECT_EQ(m_file->RGetInd(kA, 1, &r), rFNotOpen);
    EXPECT_EQ(m_file->RGetNamed(kA, PName("First"), &r), rFNotOpen);
    EXPECT_EQ(m_file->RGetIndStringPtr(&s, 5, 1, kList), rFNotOpen);
    EXPECT_EQ(m_file->RCount(kA, &n), rFNotOpen);
    EXPECT_EQ(m_file->RCountTypes(&n), rFNotOpen);
    EXPECT_EQ(m_file->RGetIndType(&type, 1), rFNotOpen);
    EXPECT_EQ(m_file->RExists(kA, 1, &n), rFNotOpen);
    EXPECT_EQ(m_file->RGetFileAttrs(&n), rFNotOpen);
    EXPECT_EQ(m_file->RSetFileAttrs(0), rFNotOpen);
    EXPECT_EQ(m_file->RUpdateFile(), rFNotOpen);
    EXPECT_EQ(m_file->RAddPtr(&byte, 1, kA, 9, nullptr), rFNotOpen);
    EXPECT_EQ(m_file->RRemove(r), rFNotOpen);
    EXPECT_EQ(m_file->RPreAllocFile(10), rFNotOpen);
    UHandle h = nullptr;
    EXPECT_EQ(m_file->RGetMemFileHandle(&h), rFNotOpen);
    EXPECT_EQ(m_file->GetResourceForHandle(h, &r), rFNotOpen);
    uint32_t date = 0;
    EXPECT_EQ(m_file->RGetModDate(nullptr, &date, nullptr), rFNotOpen);
}

TEST_F(RsrcLookup, ModificationDate) {
    uint32_t date = 0;
    int32_t readOnly = -1;
    EXPECT_EQ(m_file->RGetModDate(nullptr, &date, &readOnly), mgNoErr);
    EXPECT_GT(date, 0u);
    EXPECT_EQ(readOnly, 0);
    CapturedReports reports;
    EXPECT_EQ(m_file->RGetModDate(nullptr, nullptr, nullptr), mgArgErr);
    EXPECT_TRUE(reports.contains("ZBResFile::RGetModDate modDate is NULL"));
    OwnedResFile mem = NewMemFile();
    date = 5;
    EXPECT_EQ(mem->RGetModDate(nullptr, &date, &readOnly), mgNoErr);
    EXPECT_EQ(date, 0u);
    EXPECT_EQ(readOnly, 1);
}

}  // namespace ZB_FILE_LOCAL
