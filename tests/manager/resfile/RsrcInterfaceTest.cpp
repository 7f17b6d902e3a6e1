// The resource manager's flat interface: refnums, data handles, chains, shutdown and threads.

#include "support/RsrcTestSupport.h"

#include "manager/resfile/NullResFile.h"
#include "manager/resfile/ResFileMap.h"
#include "manager/resfile/RsrcFormat.h"
#include "support/TestThreads.h"

#include <atomic>
#include <thread>

namespace ZB_FILE_LOCAL {

constexpr uint32_t kA = FourCC("AAAA");
constexpr uint32_t kB = FourCC("BBBB");
constexpr uint32_t kStr = FourCC("STR ");
constexpr uint32_t kList = FourCC("STR#");


RsrcFile_t* const kNoRefnum = nullptr;

class RsrcInterface : public RsrcTest {
protected:
    void SetUp() override {
        RsrcTest::SetUp();
        ImageSpec s;
        s.res = {{kA, 1, "one", "Uno"}, {kA, 2, "two"}, {kB, 3, "three"}, {kStr, 4, "\x05hello"},
                 {kList, 5, std::string("\0\2\2ab\1c", 7)}};
        WriteFile("f.rsrc", s.Build().bytes);
        m_path = PathOf("f.rsrc");
    }
    void TearDown() override {
        for (RsrcFile_t* r : m_open)
            RCloseFile(r);
    }

    RsrcFile_t* Open(int32_t permission = 1) {
        RsrcFile_t* r = nullptr;
        EXPECT_EQ(ROpenFile(m_path.get(), permission, &r, nullptr, nullptr), mgNoErr);
        m_open.push_back(r);
        return r;
    }
    RsrcFile_t* NewMem() {
        RsrcFile_t* r = nullptr;
        EXPECT_EQ(RNewMemFile(&r, FourCC("CCCC"), FourCC("TTTT")), mgNoErr);
        m_open.push_back(r);
        return r;
    }
    void Forget(RsrcFile_t* r) { m_open.erase(std::remove(m_open.begin(), m_open.end(), r), m_open.end()); }

    OwnedPath m_path;
    std::vector<RsrcFile_t*> m_open;
};

TEST_F(RsrcInterface, RefnumsThatNameNothing) {
    UHandle h = reinterpret_cast<UHandle>(uintptr_t(1));
    EXPECT_EQ(RGet(kNoRefnum, kA, 1, &h), rFNotOpen);
    EXPECT_EQ(h, nullptr);
    RsrcFile_t* forged = reinterpret_cast<RsrcFile_t*>(uintptr_t(0x12345678));
    EXPECT_EQ(RGet(forged, kA, 1, &h), rFNotOpen);
    RsrcFile_t* wide = reinterpret_cast<RsrcFile_t*>(~uintptr_t(0));
    EXPECT_EQ(RGet(wide, kA, 1, &h), rFNotOpen);
    int32_t n = 0;
    EXPECT_EQ(RCount(kNoRefnum, kA, &n), rFNotOpen);
    EXPECT_EQ(RUpdateFile(kNoRefnum), rFNotOpen);
    EXPECT_EQ(RCloseFile(kNoRefnum), rFNotOpen);
    EXPECT_EQ(RUniqueID(kNoRefnum, kA), 0);
    EXPECT_EQ(RPreAllocFile(kNoRefnum, 10), fNoPerm);
    UHandle image = nullptr;
    EXPECT_EQ(RGetMemFileHandle(kNoRefnum, &image), fNoPerm);
    EXPECT_EQ(RGet(kNoRefnum, kA, 1, nullptr), mgArgErr);

    RsrcFile_t* r = Open();
    ASSERT_EQ(RCloseFile(r), mgNoErr);
    Forget(r);
    EXPECT_EQ(RGet(r, kA, 1, &h), rFNotOpen);
    EXPECT_EQ(RCloseFile(r), rFNotOpen);
}

TEST_F(RsrcInterface, HandlesLeadBackToTheirResources) {
    RsrcFile_t* r = Open();
    UHandle one = nullptr;
    UHandle two = nullptr;
    UHandle three = nullptr;
    ASSERT_EQ(RGet(r, kA, 1, &one), mgNoErr);
    EXPECT_EQ(HandleText(one), "one");
    ASSERT_EQ(RGetInd(r, kA, 2, &two), mgNoErr);
    EXPECT_EQ(HandleText(two), "two");
    ASSERT_EQ(RGetNamed(r, kB, PName("nothing"), &three), rNotFound);
    EXPECT_EQ(three, nullptr);
    ASSERT_EQ(RGet(r, kB, 3, &three), mgNoErr);
    // Three handles: the oldest is no longer in the cache and is found by searching.
    int32_t id = 0;
    uint32_t type = 0;
    unsigned char name[256] = {};
    ASSERT_EQ(RGetInfo(one, &id, &type, name), mgNoErr);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(type, kA);
    EXPECT_EQ(FromPStr(name), "Uno");
    int32_t size = 0;
    ASSERT_EQ(RSize(three, &size), mgNoErr);
    EXPECT_EQ(size, 5);
    int32_t attrs = -1;
    ASSERT_EQ(RGetAttrs(two, &attrs), mgNoErr);
    EXPECT_EQ(attrs, 0);
    EXPECT_EQ(RChanged(two), fNoPerm);
    EXPECT_EQ(RSetAttrs(two, 1), fNoPerm);
    ASSERT_EQ(RCloseFile(r), mgNoErr);
    Forget(r);
    EXPECT_EQ(RGetAttrs(one, &attrs), rNotFound);
    EXPECT_EQ(RGetInfo(three, &id, &type, name), rNotFound);
    EXPECT_EQ(RSize(two, &size), rNotFound);
}

TEST_F(RsrcInterface, ReleasingAndDetaching) {
    RsrcFile_t* r = Open();
    UHandle h = nullptr;
    ASSERT_EQ(RGet(r, kA, 1, &h), mgNoErr);
    ASSERT_EQ(RRelease(h), mgNoErr);
    CapturedReports reports;
    EXPECT_EQ(RRelease(h), rNotFound);
    EXPECT_TRUE(reports.contains("Releasing a non-resource"));
    ASSERT_EQ(RGet(r, kA, 2, &h), mgNoErr);
    ASSERT_EQ(RDetach(h), mgNoErr);
    ASSERT_EQ(RCloseFile(r), mgNoErr);
    Forget(r);
    EXPECT_EQ(HandleText(h), "two");
    EXPECT_EQ(RDetach(h), rNotFound);
    DSDisposeHandle(h);
    UHandle foreign = HandleOf(BytesOf("foreign"));
    EXPECT_EQ(RDetach(foreign), rNotFound);
    EXPECT_EQ(HandleText(foreign), "foreign");
    DSDisposeHandle(foreign);
}

TEST_F(RsrcInterface, AddingRemovingAndWriting) {
    OwnedPath p = PathOf("new.rsrc");
    ASSERT_EQ(RCreateFile(p.get(), 0, FourCC("CCCC"), FourCC("TTTT"), 0666), mgNoErr);
    RsrcFile_t* r = nullptr;
    uint32_t type = 0;
    uint32_t creator = 0;
    ASSERT_EQ(ROpenFile(p.get(), 0, &r, &type, &creator), mgNoErr);
    m_open.push_back(r);
    EXPECT_EQ(type, FourCC("TTTT"));
    EXPECT_EQ(creator, FourCC("CCCC"));
    gUID = 128;
    const int32_t id = RUniqueID(r, kA);
    EXPECT_EQ(id, 128);
    UHandle h = HandleOf(BytesOf("added"));
    ASSERT_EQ(RAdd(h, r, kA, id, PName("new one")), mgNoErr);
    UHandle other = HandleOf(BytesOf("other"));
    ASSERT_EQ(RAdd(other, r, kA, 200, nullptr), mgNoErr);
    ASSERT_EQ(RUpdateFile(r), mgNoErr);
    UHandle got = nullptr;
    ASSERT_EQ(RGet(r, kA, id, &got), mgNoErr);
    EXPECT_EQ(got, h);
    // Removal leaves the handle with the caller.
    ASSERT_EQ(RRemove(other, r), mgNoErr);
    EXPECT_EQ(HandleText(other), "other");
    DSDisposeHandle(other);
    ASSERT_EQ(RCloseFile(r), mgNoErr);
    Forget(r);
    RsrcFile_t* again = nullptr;
    ASSERT_EQ(ROpenFile(p.get(), 1, &again, nullptr, nullptr), mgNoErr);
    m_open.push_back(again);
    int32_t count = 0;
    ASSERT_EQ(RCount(again, kA, &count), mgNoErr);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(RGetNamed(again, kA, PName("NEW ONE"), &got), mgNoErr);
    EXPECT_EQ(HandleText(got), "added");
}

TEST_F(RsrcInterface, RemovalThatCannotHappenChangesNothing) {
    RsrcFile_t* readOnly = Open(1);
    RsrcFile_t* mem = NewMem();
    UHandle h = nullptr;
    ASSERT_EQ(RGet(readOnly, kA, 1, &h), mgNoErr);
    EXPECT_EQ(RRemove(h, readOnly), fNoPerm);
    EXPECT_EQ(HandleText(h), "one");
    EXPECT_EQ(RRemove(h, mem), rNotFound);
    EXPECT_EQ(RSize(h, nullptr), mgArgErr);
    int32_t size = 0;
    ASSERT_EQ(RSize(h, &size), mgNoErr);
    EXPECT_EQ(size, 3);
    UHandle foreign = HandleOf(BytesOf("foreign"));
    EXPECT_EQ(RRemove(foreign, mem), rNotFound);
    DSDisposeHandle(foreign);
    UHandle kept = HandleOf(BytesOf("kept"));
    ASSERT_EQ(RAdd(kept, mem, kB, 9, nullptr), mgNoErr);
    ASSERT_EQ(RGet(mem, kB, 9, &h), mgNoErr);
    ASSERT_EQ(RSetAttrs(h, rsrc::kResProtected), mgNoErr);
    EXPECT_EQ(RRemove(h, mem), rNotFound);
    EXPECT_EQ(HandleText(h), "kept");
    UHandle again = nullptr;
    ASSERT_EQ(RGet(mem, kB, 9, &again), mgNoErr);
    EXPECT_EQ(again, h);
}

// Resources that go away by other roads than the flat interface leave nothing behind in it.
TEST_F(RsrcInterface, HandlesOfResourcesRemovedElsewhere) {
    RsrcFile_t* mem = NewMem();
    UHandle h = HandleOf(BytesOf("data"));
    ASSERT_EQ(RAdd(h, mem, kA, 1, nullptr), mgNoErr);
    UHandle got = nullptr;
    ASSERT_EQ(RGet(mem, kA, 1, &got), mgNoErr);
    int32_t attrs = 0;
    ASSERT_EQ(RGetAttrs(got, &attrs), mgNoErr);
    ResFile* file = gMap->LookupFile(mem);
    Resource* r = nullptr;
    ASSERT_EQ(file->RGet(kA, 1, &r), mgNoErr);
    ASSERT_EQ(file->RRemove(r), mgNoErr);
    EXPECT_EQ(RGetAttrs(got, &attrs), rNotFound);
    EXPECT_EQ(RSize(got, &attrs), rNotFound);
}

TEST_F(RsrcInterface, ReplacingInAReadOnlyFileChangesNothing) {
    RsrcFile_t* r = Open(1);
    UHandle h = nullptr;
    ASSERT_EQ(RGet(r, kA, 1, &h), mgNoErr);
    UHandle replacement = HandleOf(BytesOf("replacement"));
    ResFile* file = gMap->LookupFile(r);
    EXPECT_EQ(file->RReplaceDSHandle(replacement, kA, 1), fNoPerm);
    EXPECT_EQ(file->RReplacePtr(reinterpret_cast<unsigned char const*>("x"), 1, kA, 1), fNoPerm);
    EXPECT_EQ(HandleText(h), "one");
    DSDisposeHandle(replacement);
}

TEST_F(RsrcInterface, Strings) {
    RsrcFile_t* r = Open();
    UHandle h = nullptr;
    ASSERT_EQ(RGetString(r, 4, &h), mgNoErr);
    EXPECT_EQ(HandleText(h), "\x05hello");
    unsigned char s[256];
    ASSERT_EQ(RGetStringFromRef(r, 4, s), mgNoErr);
    EXPECT_EQ(FromPStr(s), "hello");
    ASSERT_EQ(RGetIndString(r, s, 5, 1), mgNoErr);
    EXPECT_EQ(FromPStr(s), "ab");
    ASSERT_EQ(RGetIndString(r, s, 5, 2), mgNoErr);
    EXPECT_EQ(FromPStr(s), "c");
    for (int32_t index : {0, 3}) {
        s[0] = 9;
        EXPECT_EQ(RGetIndString(r, s, 5, index), rNotFound);
        EXPECT_EQ(s[0], 0);
    }
    ConstPStr p = nullptr;
    ASSERT_EQ(RGetIndStringPtr(r, &p, 5, 2, kList), mgNoErr);
    EXPECT_EQ(FromPStr(p), "c");
    s[0] = 9;
    EXPECT_EQ(RGetIndString(kNoRefnum, s, 5, 1), rFNotOpen);
    EXPECT_EQ(s[0], 0);
    int32_t exists = 0;
    ASSERT_EQ(RExists(r, kStr, 4, &exists), mgNoErr);
    EXPECT_EQ(exists, 1);
}

TEST_F(RsrcInterface, Chains) {
    RsrcFile_t* file = Open();
    RsrcFile_t* mem = NewMem();
    UHandle h = HandleOf(BytesOf("mem one"));
    ASSERT_EQ(RAdd(h, mem, kA, 1, nullptr), mgNoErr);
    UHandle h7 = HandleOf(BytesOf("mem seven"));
    ASSERT_EQ(RAdd(h7, mem, kA, 7, nullptr), mgNoErr);
    RsrcFile_t* members[] = {mem, file, kNoRefnum, file};
    RsrcFile_t* chain = nullptr;
    ASSERT_EQ(RNewResChain(&chain, 4, members), mgNoErr);
    m_open.push_back(chain);
    UHandle got = nullptr;
    ASSERT_EQ(RGet(chain, kA, 1, &got), mgNoErr);
    EXPECT_EQ(HandleText(got), "mem one");
    ASSERT_EQ(RGet(chain, kA, 2, &got), mgNoErr);
    EXPECT_EQ(HandleText(got), "two");
    // The refnum that names nothing stands in the chain as a file that is not open.
    EXPECT_EQ(RGet(chain, kA, 99, &got), rFNotOpen);
    UHandle refused = HandleOf(BytesOf("x"));
    EXPECT_EQ(RAdd(refused, chain, kA, 9, nullptr), rFNotOpen);
    DSDisposeHandle(refused);
    int32_t count = 0;
    EXPECT_EQ(RCount(chain, kA, &count), rFNotOpen);

    // A member closed through its own refnum is no longer reached through the chain.
    ASSERT_EQ(RCloseFile(mem), mgNoErr);
    Forget(mem);
    EXPECT_EQ(RGet(chain, kA, 2, &got), rFNotOpen);

    EXPECT_EQ(RCloseFile(chain), rFNotOpen);
    Forget(chain);
    EXPECT_EQ(RGet(chain, kA, 2, &got), rFNotOpen);
    ASSERT_EQ(RGet(file, kA, 2, &got), mgNoErr);
    EXPECT_EQ(RNewResChain(&chain, -1, members), mgArgErr);
    EXPECT_EQ(RNewResChain(nullptr, 1, members), mgArgErr);
}

TEST_F(RsrcInterface, OtherWaysToOpen) {
    ImageSpec s;
    s.res = {{kA, 1, "image one"}};
    UHandle image = HandleOf(s.Build().bytes);
    RsrcFile_t* r = nullptr;
    uint32_t type = 0;
    ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &r, &type, nullptr, image), mgNoErr);
    m_open.push_back(r);
    EXPECT_EQ(type, FourCC("ZBTF"));
    UHandle h = nullptr;
    ASSERT_EQ(RGet(r, kA, 1, &h), mgNoErr);
    EXPECT_EQ(HandleText(h), "image one");
    int32_t attrs = 0;
    ASSERT_EQ(RGetFileAttrs(r, &attrs), mgNoErr);
    EXPECT_EQ(attrs, rsrc::kMapReadOnly);
    EXPECT_EQ(RSetFileAttrs(r, 0), fNoPerm);

    File fd = nullptr;
    ASSERT_EQ(FMOpen(&fd, m_path.get(), openReadOnly, denyNeither), mgNoErr);
    RsrcFile_t* opened = nullptr;
    ASSERT_EQ(ROpenFileRefnum(fd, 1, &opened, nullptr, nullptr, nullptr), mgNoErr);
    m_open.push_back(opened);
    ASSERT_EQ(RGet(opened, kB, 3, &h), mgNoErr);
    EXPECT_EQ(HandleText(h), "three");
    uint32_t date = 0;
    ASSERT_EQ(RGetModDate(nullptr, opened, &date, nullptr), mgNoErr);
    EXPECT_GT(date, 0u);
    date = 0;
    ASSERT_EQ(RGetModDate(m_path.get(), kNoRefnum, &date, nullptr), mgNoErr);
    EXPECT_GT(date, 0u);

    RsrcFile_t* byPath = nullptr;
    ASSERT_EQ(ROpenFileOrApp(m_path.get(), 1, &byPath), mgNoErr);
    m_open.push_back(byPath);
    ASSERT_EQ(RGet(byPath, kA, 2, &h), mgNoErr);

    uint32_t creator = 0;
    ASSERT_EQ(RGetResFileType(m_path.get(), &type, &creator), mgNoErr);
    EXPECT_EQ(creator, FourCC("ZBCR"));
    ASSERT_EQ(RSetResFileType(m_path.get(), FourCC("T2T2"), FourCC("C2C2")), mgNoErr);
    ASSERT_EQ(RGetResFileType(m_path.get(), &type, nullptr), mgNoErr);
    EXPECT_EQ(type, FourCC("T2T2"));
}

TEST_F(RsrcInterface, MemoryFiles) {
    RsrcFile_t* mem = NewMem();
    UHandle h = HandleOf(BytesOf("payload"));
    ASSERT_EQ(RAdd(h, mem, kA, 1, PName("p")), mgNoErr);
    EXPECT_EQ(RPreAllocFile(mem, 100), mgNoErr);
    UHandle image = nullptr;
    ASSERT_EQ(RGetMemFileHandle(mem, &image), mgNoErr);
    RsrcFile_t* reopened = nullptr;
    ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &reopened, nullptr, nullptr, image), mgNoErr);
    m_open.push_back(reopened);
    UHandle got = nullptr;
    ASSERT_EQ(RGetNamed(reopened, kA, PName("P"), &got), mgNoErr);
    EXPECT_EQ(HandleText(got), "payload");
    ASSERT_EQ(RDisposeRefnum(mem), mgNoErr);
    Forget(mem);
    EXPECT_EQ(RGet(mem, kA, 1, &got), rFNotOpen);
    EXPECT_EQ(RDisposeRefnum(mem), mgNoErr);
}

TEST_F(RsrcInterface, ShutdownWithOpenFilesIsReported) {
    RsrcFile_t* r = NewMem();
    Forget(r);
    ResChain* object = gMap->LookupAny(r);
    ASSERT_TRUE(object);
    {
        CapturedReports reports;
        EXPECT_EQ(UnInitResourceManager(), mgNoErr);
        EXPECT_TRUE(reports.contains("The Resource Manager is being shut down with open files!"));
    }
    delete object;
    EXPECT_EQ(gMap, nullptr);
    UHandle h = nullptr;
    EXPECT_EQ(RGet(r, kA, 1, &h), rFNotOpen);
    ASSERT_EQ(InitResourceManager(), mgNoErr);
    {
        CapturedReports reports;
        EXPECT_EQ(UnInitResourceManager(), mgNoErr);
        EXPECT_FALSE(reports.contains("open files"));
    }
    ASSERT_EQ(InitResourceManager(), mgNoErr);
}

// Exported functions run on several threads at once: on a shared refnum (whose resources stay
// loaded), and while other threads open, search and close images of their own.
TEST_F(RsrcInterface, ConcurrentCallers) {
    RsrcFile_t* shared = Open();
    ImageSpec s;
    for (int32_t i = 0; i < 16; ++i)
        s.res.push_back({kA, i, "value " + std::to_string(i)});
    const Bytes imageBytes = s.Build().bytes;
    std::atomic<int> failures{0};
    auto reader = [&] {
        for (int n = 0; n < 300; ++n) {
            UHandle h = nullptr;
            if (RGet(shared, kA, 1 + n % 2, &h) != mgNoErr || HandleText(h) != (n % 2 ? "two" : "one"))
                ++failures;
            int32_t id = 0;
            uint32_t type = 0;
            unsigned char name[256];
            if (RGetInfo(h, &id, &type, name) != mgNoErr || id != 1 + n % 2)
                ++failures;
        }
    };
    auto opener = [&] {
        for (int n = 0; n < 100; ++n) {
            RsrcFile_t* r = nullptr;
            if (ROpenFileRefnum(nullptr, 1, &r, nullptr, nullptr, HandleOf(imageBytes)) != mgNoErr) {
                ++failures;
                continue;
            }
            UHandle h = nullptr;
            if (RGet(r, kA, n % 16, &h) != mgNoErr || HandleText(h) != "value " + std::to_string(n % 16))
                ++failures;
            int32_t size = 0;
            if (RSize(h, &size) != mgNoErr)
                ++failures;
            RsrcFile_t* members[] = {r, shared};
            RsrcFile_t* chain = nullptr;
            if (RNewResChain(&chain, 2, members) == mgNoErr) {
                RGet(chain, kA, 2, &h);
                RDisposeRefnum(chain);
            }
            if (RCloseFile(r) != mgNoErr)
                ++failures;
        }
    };
    // Three readers and three openers, alternating.
    RunOnThreads(6, [&](int i) { i % 2 == 0 ? reader() : opener(); });
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace ZB_FILE_LOCAL
