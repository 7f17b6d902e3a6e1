// The archive cache: shared refnums, holds, eviction and the checks of the
// file opened.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "editor/archive/ArchiveCache.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveTestSupport.h"
#include "objmgr/sessions/RTCleanupProcs.h"

namespace archivetest {
namespace {

// Opens and closes two small archives through the shared cache and checks which refnums stay open
// and how many users are counted. The cache holds one archive at a time: opening another pushes
// the first one out, and an archive pushed out while in use stays open until its last user closes
// it. A hold keeps the cached archive open without users until the hold is released. This state
// outlives a single test, so a test has to match its opens with closes and its holds with
// releases.
class ArchiveCache : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        WriteArchive("a.zlib", {{1, kVIFileType, "a.vi"}});
        WriteArchive("b.zlib", {{1, kVIFileType, "b.vi"}});
    }
    // ref starts as null, so when an open is refused the caller gets null back, which the refusal
    // test relies on.
    RsrcFile_t* Open(std::string const& name, MgErr expected = mgNoErr) {
        OwnedPath path = PathOf(name);
        RsrcFile_t* ref = nullptr;
        EXPECT_EQ(OpenArchive(path.get(), &ref, 1), expected);
        return ref;
    }
};

TEST_F(ArchiveCache, TwoOpensShareOneRefnumAndTheLastCloseClosesTheFile) {
    RsrcFile_t* first = Open("a.zlib");
    RsrcFile_t* second = Open("a.zlib");
    EXPECT_EQ(first, second);
    // The count is of users, not of files: two opens of one file make 2.
    EXPECT_EQ(ArchiveCacheOpenCount(), 2);
    EXPECT_EQ(CloseArchive(first), mgNoErr);
    EXPECT_TRUE(IsOpen(first));
    EXPECT_EQ(CloseArchive(second), mgNoErr);
    EXPECT_FALSE(IsOpen(first));
    EXPECT_EQ(ArchiveCacheOpenCount(), 0);
}

TEST_F(ArchiveCache, HoldKeepsTheArchiveOpenAfterItsLastClose) {
    ArchiveCacheHold();
    EXPECT_TRUE(ArchiveCacheIsOn());
    RsrcFile_t* ref = Open("a.zlib");
    EXPECT_EQ(CloseArchive(ref), mgNoErr);
    EXPECT_TRUE(IsOpen(ref));
    // The held archive was not closed in between, so opening it again gives the same refnum.
    EXPECT_EQ(Open("a.zlib"), ref);
    EXPECT_EQ(CloseArchive(ref), mgNoErr);
    // With no users left, releasing the last hold is what closes the file.
    ArchiveCacheRelease();
    EXPECT_FALSE(ArchiveCacheIsOn());
    EXPECT_FALSE(IsOpen(ref));
}

TEST_F(ArchiveCache, ExtraCloseOfAHeldArchiveCountsNothing) {
    ArchiveCacheHold();
    RsrcFile_t* ref = Open("a.zlib");
    EXPECT_EQ(CloseArchive(ref), mgNoErr);
    // One close too many on a held archive succeeds, but the count stays at 0. Had it fallen to
    // -1, the open below would bring it to 0 instead of 1.
    EXPECT_EQ(CloseArchive(ref), mgNoErr);
    EXPECT_EQ(ArchiveCacheOpenCount(), 0);
    EXPECT_EQ(Open("a.zlib"), ref);
    EXPECT_EQ(ArchiveCacheOpenCount(), 1);
    CloseArchive(ref);
    ArchiveCacheRelease();
    EXPECT_FALSE(IsOpen(ref));
}

TEST_F(ArchiveCache, OpeningAnotherArchiveEvictsOneInUseWithoutClosingIt) {
    RsrcFile_t* a = Open("a.zlib");
    RsrcFile_t* b = Open("b.zlib");
    EXPECT_NE(a, b);
    EXPECT_TRUE(IsOpen(a));
    // The count covers the archive now in the cache, b, and no longer includes the user of a.
    EXPECT_EQ(ArchiveCacheOpenCount(), 1);
    EXPECT_EQ(CloseArchive(a), mgNoErr);
    EXPECT_FALSE(IsOpen(a));
    EXPECT_TRUE(IsOpen(b));
    EXPECT_EQ(Open("b.zlib"), b);
    CloseArchive(b);
    // b was opened twice, so it takes two closes.
    CloseArchive(b);
    EXPECT_FALSE(IsOpen(b));
    // Pushing out an archive with a single user is not reported; with three users, as in the next
    // test, it is.
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(ArchiveCache, ArchiveFlushedWhileThreeUsersHoldItIsClosedOnceByTheLast) {
    RsrcFile_t* a = Open("a.zlib");
    Open("a.zlib");
    Open("a.zlib");
    RsrcFile_t* b = Open("b.zlib");
    EXPECT_TRUE(m_reports.contains("Multiple people are referencing an archive being flushed."));
    // The three uses go along with the archive when it is pushed out: two closes leave it open and
    // the third closes the file.
    EXPECT_EQ(CloseArchive(a), mgNoErr);
    EXPECT_EQ(CloseArchive(a), mgNoErr);
    EXPECT_TRUE(IsOpen(a));
    EXPECT_EQ(CloseArchive(a), mgNoErr);
    EXPECT_FALSE(IsOpen(a));
    // A refnum nobody knows any more is a plain error.
    EXPECT_NE(CloseArchive(a), mgNoErr);
    CloseArchive(b);
}

TEST_F(ArchiveCache, OnlyReadOnlyOpensAreAccepted) {
    OwnedPath path = PathOf("a.zlib");
    // A made-up pointer that is not followed. It must still be there afterwards, as a refused open
    // does not touch the caller's variable.
    RsrcFile_t* ref = reinterpret_cast<RsrcFile_t*>(0x1234);
    for (int32_t mode : {0, 2, 3}) {
        EXPECT_EQ(OpenArchive(path.get(), &ref, mode), mgNotSupported);
        EXPECT_EQ(ref, reinterpret_cast<RsrcFile_t*>(0x1234));
    }
}

TEST_F(ArchiveCache, FilesThatAreNoUsableArchiveAreRefusedAndClosed) {
    // Version 3 is one above the 2 that the directory helper writes by default, and is answered as
    // too new.
    WriteArchive("v3.zlib", {{1, kVIFileType, "a.vi"}}, {}, 3);
    // This file has a proper empty directory, so it is the file type that makes the open fail.
    WriteResFile("other.rsrc", {{Code("ADir"), 0, Directory({}), ""}}, Code("ZBIN"));
    WriteResFile("nodir.zlib", {{Code("TEST"), 0, {1}, ""}});
    WriteResFile("emptydir.zlib", {{Code("ADir"), 0, {}, ""}});
    std::filesystem::create_directories(HostOf("folder.zlib"));
    struct {
        char const* name;
        MgErr err;
    } const cases[] = {{"v3.zlib", kArchiveTooNewErr}, {"other.rsrc", mgArgErr}, {"nodir.zlib", mgArgErr},
                       {"emptydir.zlib", mgArgErr},    {"folder.zlib", fnfErr}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(c.name, c.err), nullptr);
        // A refused file must not stay in the cache as an open archive.
        EXPECT_EQ(ArchiveCacheOpenCount(), 0);
    }
    OwnedPath missing = PathOf("missing.zlib");
    RsrcFile_t* ref = nullptr;
    EXPECT_NE(OpenArchive(missing.get(), &ref, 1), mgNoErr);
    // After the refusals the file opens as it should.
    RsrcFile_t* a = Open("a.zlib");
    EXPECT_TRUE(IsOpen(a));
    CloseArchive(a);
}

TEST_F(ArchiveCache, ReleaseBelowZeroIsReportedAndClampedSoCachingStillTurnsOn) {
    ArchiveCacheRelease();
    EXPECT_TRUE(m_reports.contains("stop arc caching?"));
    EXPECT_EQ(ArchiveCacheHoldCount(), 0);
    // If the release above had left the hold count at -1, this hold would reach 0 and caching
    // would stay off.
    ArchiveCacheHold();
    EXPECT_TRUE(ArchiveCacheIsOn());
    ArchiveCacheRelease();
    EXPECT_FALSE(ArchiveCacheIsOn());
}

TEST_F(ArchiveCache, CleanUpWithAnArchiveStillCachedReports) {
    ArchiveCacheHold();
    RsrcFile_t* a = Open("a.zlib");
    CloseArchive(a);
    // The clean-up reports the archive but still returns mgNoErr, and the release below is what
    // closes it.
    EXPECT_EQ(CleanUpArchive(), mgNoErr);
    EXPECT_TRUE(m_reports.contains("CleanUpArchive: gCachedArc.path non-NULL"));
    ArchiveCacheRelease();
    EXPECT_FALSE(IsOpen(a));
}

// The registration the execution system would make, kept here.
struct FakeCleanups {
    // Static, because Register is handed over as a plain function and has no object to keep its
    // state in.
    static inline int registered = 0;
    static inline RTCleanupProc proc = nullptr;
    // Mode 0 withdraws the registration, other modes make it. The result is 1 when something
    // changed and 0 when it was already so, and RTSetArchiveCache returns the same values below.
    static MgErr Register(RTCleanupProc p, uint32_t, int32_t mode) {
        if (mode == 0) {
            if (!registered)
                return 0;
            registered = 0;
            return 1;
        }
        proc = p;
        if (registered)
            return 0;
        registered = 1;
        return 1;
    }
};

TEST_F(ArchiveCache, VIsHoldTheCacheThroughTheirCleanup) {
    SetRTCleanupRegistrar(FakeCleanups::Register);
    EXPECT_EQ(RTSetArchiveCache(1), 1);
    // Asking twice takes one hold, so a single call with 0 gives it back.
    EXPECT_EQ(RTSetArchiveCache(1), 0);
    EXPECT_EQ(ArchiveCacheHoldCount(), 1);
    EXPECT_EQ(RTSetArchiveCache(0), 1);
    EXPECT_EQ(ArchiveCacheHoldCount(), 0);
    EXPECT_EQ(RTSetArchiveCache(0), 0);
    EXPECT_EQ(ArchiveCacheHoldCount(), 0);
    // The data space's cleanup ends the hold.
    EXPECT_EQ(RTSetArchiveCache(1), 1);
    ASSERT_NE(FakeCleanups::proc, nullptr);
    EXPECT_EQ(FakeCleanups::proc(0), mgNoErr);
    EXPECT_EQ(ArchiveCacheHoldCount(), 0);
    SetRTCleanupRegistrar(nullptr);
    // The flag is static and would outlast the test, so it is cleared by hand.
    FakeCleanups::registered = 0;
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(ArchiveCache, ConcurrentOpensAndClosesAreConsistent) {
    std::atomic<int> failures{0};
    auto work = [&](char const* name) {
        OwnedPath path = PathOf(name);
        for (int i = 0; i < 200; ++i) {
            RsrcFile_t* ref = nullptr;
            if (OpenArchive(path.get(), &ref, 1) != mgNoErr || !ref) {
                ++failures;
                continue;
            }
            if (CloseArchive(ref) != mgNoErr)
                ++failures;
        }
    };
    // Two threads share a.zlib while the third keeps pushing it out with b.zlib, so sharing,
    // eviction and last closes meet. The workers only count failures; the checks wait for the
    // joins.
    std::thread t1(work, "a.zlib"), t2(work, "a.zlib"), t3(work, "b.zlib");
    t1.join();
    t2.join();
    t3.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(ArchiveCacheOpenCount(), 0);
}

}  // namespace
}  // namespace archivetest
