// Cookie jars: layout of cookies, slot reuse, pages, lock-free reads, lists,
// reference counts and the class wrappers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "manager/memory/AllocTracker.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/CookieJar.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

// The top 12 bits of a cookie are the generation and the low 20 bits the slot index: 0x00A00123
// has generation 0x00A and index 0x00123.
uint32_t Generation(MagicCookie_t c) { return c >> 20; }
uint32_t Index(MagicCookie_t c) { return c & 0xFFFFF; }
// Generation 0 is skipped, so the cookie of slot 0 can never be 0, the value that means no cookie.
uint32_t NextGeneration(uint32_t g) { return g == 0xFFF ? 1 : g + 1; }

// Jars passed through Jar() are disposed after the test, also when an assertion ends it early. A
// test that disposes a jar itself must not register it, or the jar would be disposed twice.
class CookieJarTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ThInit();
    }
    void TearDown() override {
        for (MagicCookieJar jar : m_jars)
            MCDisposeJar(jar);
    }
    // A null jar is recorded as a failure but still stored; disposing null later is harmless, as
    // MCDisposeJar returns mgNoErr for it.
    MagicCookieJar Jar(MagicCookieJar jar) {
        EXPECT_NE(jar, nullptr);
        m_jars.push_back(jar);
        return jar;
    }
    // A cookie with the same slot and generation but another page.
    static MagicCookie_t OnPage(MagicCookie_t c, uint32_t page) {
        // The mask clears bits 10 to 19, the page part of the index, and keeps the slot within the
        // page in bits 0 to 9. Page 1 turns 0x00A00003 into 0x00A00403.
        return (c & ~0xFFC00u) | (page << 10);
    }

    std::vector<MagicCookieJar> m_jars;
};

// Generations come from one counter shared by all jars.
TEST_F(CookieJarTest, FirstCookieHasIndexZeroAndTheNextSharedGeneration) {
    // The absolute generation depends on the tests run before, so a cookie from another jar
    // supplies the starting point.
    MagicCookie_t const earlier = MCNewCookie(Jar(MCNewJar()), nullptr);
    MagicCookieJar jar = Jar(MCNewJar());
    void* info = this;
    // The jar copies the info from the address given, so the address of the pointer is passed, not
    // the pointer itself.
    MagicCookie_t c = MCNewCookie(jar, &info);
    EXPECT_EQ(Index(c), 0u);
    EXPECT_EQ(Generation(c), NextGeneration(Generation(earlier)));
    void* out = nullptr;
    EXPECT_EQ(MCGetCookieInfo(jar, c, &out), mgNoErr);
    EXPECT_EQ(out, info);
    EXPECT_NE(MCNewCookie(jar, &info), c);
}

// A slot renewed for more than a full turn of generations never takes the
// number of a cookie live in another jar.
TEST_F(CookieJarTest, CookieLiveInOneJarIsNeverHandedOutByAnother) {
    MagicCookieJar held = Jar(MCNewBigJar(4));
    MagicCookieJar renewed = Jar(MCNewBigJar(4));
    // Both jars use index 0, so the two cookies could differ in nothing but their generation.
    MagicCookie_t const live = MCNewCookie(held, nullptr);
    std::set<uint32_t> generations;
    // There are 4095 usable generations, so 8192 rounds make two full turns and reach the live
    // cookie's number at least twice.
    for (int i = 0; i < 2 * 4096; ++i) {
        MagicCookie_t c = MCNewCookie(renewed, nullptr);
        // One cookie at a time is live in this jar, so each round gets the slot that was just
        // freed.
        ASSERT_EQ(Index(c), Index(live));
        ASSERT_NE(c, live) << i;
        generations.insert(Generation(c));
        ASSERT_EQ(MCDisposeCookie(renewed, c, nullptr), mgNoErr);
    }
    // Every turn passed the live cookie's generation (and at most a few of
    // cookies other tests keep live at the index) without taking it.
    EXPECT_GE(generations.size(), 4000u);
    EXPECT_EQ(generations.count(Generation(live)), 0u);
    EXPECT_TRUE(MCIsACookie(held, live));
    // The other jar has used the same slot index many times, yet it must not accept a cookie it
    // did not hand out.
    EXPECT_FALSE(MCIsACookie(renewed, live));
}

TEST_F(CookieJarTest, DisposedSlotIsReusedWithTheNextGenerationAndTheOldCookieRefused) {
    MagicCookieJar jar = Jar(MCNewJar());
    uintptr_t a = 0x1111, b = 0x2222;
    MagicCookie_t c1 = MCNewCookie(jar, &a);
    uintptr_t out = 0;
    // Disposing copies the stored info out before the slot is given up.
    EXPECT_EQ(MCDisposeCookie(jar, c1, &out), mgNoErr);
    EXPECT_EQ(out, a);
    EXPECT_FALSE(MCIsACookie(jar, c1));

    MagicCookie_t c2 = MCNewCookie(jar, &b);
    // Old and new cookie name the same slot, so from here on the generation is all that tells them
    // apart, and each call with the old one must compare it.
    EXPECT_EQ(Index(c2), Index(c1));
    EXPECT_EQ(Generation(c2), NextGeneration(Generation(c1)));

    out = 0x5555;
    EXPECT_EQ(MCGetCookieInfo(jar, c1, &out), mgArgErr);
    EXPECT_EQ(out, 0x5555u) << "a refused lookup leaves the output alone";
    // Were the old cookie accepted here, it would dispose the new owner's slot.
    EXPECT_EQ(MCDisposeCookie(jar, c1, nullptr), mgArgErr);
    EXPECT_EQ(MCSetCookieInfo(jar, c1, &a), mgArgErr);
    EXPECT_EQ(MCGetCookieInfo(jar, c2, &out), mgNoErr);
    EXPECT_EQ(out, b);
}

TEST_F(CookieJarTest, MostRecentlyDisposedSlotIsReusedFirst) {
    MagicCookieJar jar = Jar(MCNewJar());
    std::vector<MagicCookie_t> c;
    for (int i = 0; i < 5; ++i)
        c.push_back(MCNewCookie(jar, nullptr));
    // Freed slots come back last in, first out: 1 and then 3 are freed, so 3 and then 1 are handed
    // out. Index 5, the first slot never used, follows when no freed one is left.
    MCDisposeCookie(jar, c[1], nullptr);
    MCDisposeCookie(jar, c[3], nullptr);
    EXPECT_EQ(Index(MCNewCookie(jar, nullptr)), 3u);
    EXPECT_EQ(Index(MCNewCookie(jar, nullptr)), 1u);
    EXPECT_EQ(Index(MCNewCookie(jar, nullptr)), 5u);
}

TEST_F(CookieJarTest, GenerationWrapsFrom0xFFFTo1) {
    MagicCookieJar jar = Jar(MCNewBigJar(4));
    uint32_t previous = Generation(MCNewCookie(jar, nullptr));
    // The first cookie has index 0, so its shifted generation is the whole cookie.
    MCDisposeCookie(jar, (previous << 20), nullptr);
    bool wrapped = false;
    // 4100 rounds exceed the 4095 generations, so the wrap is passed whatever the starting value.
    for (int i = 0; i < 4100; ++i) {
        MagicCookie_t c = MCNewCookie(jar, nullptr);
        // Holds only while no other jar keeps a live cookie at index 0, as its generation would be
        // skipped. The fixture's disposal of jars after each test keeps this true.
        ASSERT_EQ(Generation(c), NextGeneration(previous));
        ASSERT_NE(Generation(c), 0u);
        wrapped |= Generation(c) == 1;
        previous = Generation(c);
        ASSERT_EQ(MCDisposeCookie(jar, c, nullptr), mgNoErr);
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(CookieJarTest, The1025thCookieOpensPage1AndIsAccepted) {
    MagicCookieJar jar = Jar(MCNewBigJar(4));
    std::vector<MagicCookie_t> cookies;
    // A page has 1024 slots, so indices 0 to 1023 fill page 0 and the last round gets index 1024,
    // which is slot 0 of page 1.
    for (uint32_t i = 0; i < 1025; ++i) {
        // A value tied to the index shows that the lookup on page 1 reads that slot and not slot 0
        // of page 0, which holds 0.
        uint32_t info = i * 3;
        cookies.push_back(MCNewCookie(jar, &info));
        ASSERT_EQ(Index(cookies.back()), i);
    }
    MagicCookie_t last = cookies.back();
    EXPECT_EQ(Index(last) >> 10, 1u);
    EXPECT_TRUE(MCIsACookie(jar, last));
    uint32_t out = 0;
    EXPECT_EQ(MCGetCookieInfo(jar, last, &out), mgNoErr);
    EXPECT_EQ(out, 1024u * 3);
    int32_t n = 0;
    EXPECT_EQ(MCJarSize(jar, &n), mgNoErr);
    EXPECT_EQ(n, 1025);
    // A slot of page 0 freed now is taken before the rest of page 1.
    MCDisposeCookie(jar, cookies[7], nullptr);
    EXPECT_EQ(Index(MCNewCookie(jar, nullptr)), 7u);
    EXPECT_EQ(Index(MCNewCookie(jar, nullptr)), 1025u);
}

TEST_F(CookieJarTest, PageBeyondThePagesOrGenerationZeroIsRefused) {
    MagicCookieJar jar = Jar(MCNewBigJar(4));
    uint32_t info = 42, out = 0;
    MagicCookie_t c = MCNewCookie(jar, &info);
    struct Case {
        char const* what;
        // All of these are refused for the page, the generation or the state of the slot. The last
        // one has a valid generation but names slot 1, which was never handed out.
        MagicCookie_t cookie;
    } const cases[] = {
        {"page 1 of a one-page jar", OnPage(c, 1)},
        {"the last page", OnPage(c, 1023)},
        {"generation 0", Index(c)},
        {"another generation", (NextGeneration(Generation(c)) << 20) | Index(c)},
        {"no cookie", 0},
        {"a free slot", c + 1},
    };
    for (Case const& k : cases) {
        EXPECT_FALSE(MCIsACookie(jar, k.cookie)) << k.what;
        EXPECT_EQ(MCGetCookieInfo(jar, k.cookie, &out), mgArgErr) << k.what;
        // Starts non-null to show that a refused pointer lookup clears its output, unlike
        // MCGetCookieInfo, which leaves it alone.
        void* p = this;
        EXPECT_EQ(MCGetCookieInfoPtr(jar, k.cookie, &p), mgArgErr) << k.what;
        EXPECT_EQ(p, nullptr) << k.what;
        EXPECT_EQ(MCDisposeCookie(jar, k.cookie, nullptr), mgArgErr) << k.what;
    }
    // None of the refused disposals may have touched the real cookie in slot 0.
    EXPECT_TRUE(MCIsACookie(jar, c));
}

TEST_F(CookieJarTest, NullJarRefusesEverything) {
    uint32_t info = 1;
    int32_t n = 7;
    UHandle list = nullptr;
    EXPECT_EQ(MCNewCookie(nullptr, &info), 0u);
    // 0x100000 is well formed, generation 1 and index 0, so the refusal is due to the missing jar.
    EXPECT_EQ(MCDisposeCookie(nullptr, 0x100000, nullptr), mgArgErr);
    EXPECT_EQ(MCGetCookieInfo(nullptr, 0x100000, &info), mgArgErr);
    EXPECT_EQ(MCSetCookieInfo(nullptr, 0x100000, &info), mgArgErr);
    EXPECT_FALSE(MCIsACookie(nullptr, 0x100000));
    EXPECT_EQ(MCJarSize(nullptr, &n), mgArgErr);
    EXPECT_EQ(MCGetCookieList(nullptr, &list), mgArgErr);
    EXPECT_EQ(MCFindCookie(nullptr, &info), 0u);
    EXPECT_EQ(MCReleaseCookie(nullptr, 0x100000), 0);
    // Disposing no jar counts as success, unlike the other calls here that return an error code.
    EXPECT_EQ(MCDisposeJar(nullptr), mgNoErr);
    MagicCookieJar jar = Jar(MCNewJar());
    EXPECT_EQ(MCJarSize(jar, nullptr), mgArgErr);
}

TEST_F(CookieJarTest, InfoOfAnySizeIsCopiedInAndOut) {
    // The struct is larger than a 4- or 8-byte word, so this covers info that cannot be moved as a
    // single word.
    struct Info {
        uint32_t a;
        char text[9];
    };
    MagicCookieJar jar = Jar(MCNewBigJar(sizeof(Info)));
    Info in{7, "abcdefgh"}, out{};
    MagicCookie_t c = MCNewCookie(jar, &in);
    EXPECT_EQ(MCGetCookieInfo(jar, c, &out), mgNoErr);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    Info changed{9, "zyxwvuts"};
    EXPECT_EQ(MCSetCookieInfo(jar, c, &changed), mgNoErr);
    void* p = nullptr;
    // The pointer leads to the bytes stored in the jar, so it shows the info set just before.
    EXPECT_EQ(MCGetCookieInfoPtr(jar, c, &p), mgNoErr);
    EXPECT_EQ(std::memcmp(p, &changed, sizeof changed), 0);
    EXPECT_EQ(MCFindCookie(jar, &changed), c);
    // The search compares the info held now; the value replaced by the set call is no longer
    // found.
    EXPECT_EQ(MCFindCookie(jar, &in), 0u);
    EXPECT_EQ(MCDisposeCookie(jar, c, &out), mgNoErr);
    EXPECT_EQ(std::memcmp(&out, &changed, sizeof out), 0);
    EXPECT_EQ(MCGetCookieInfo(jar, c, &out), mgArgErr);
}

TEST_F(CookieJarTest, InfoPointerStaysValidWhileTheJarGrows) {
    MagicCookieJar jar = Jar(MCNewJar());
    uintptr_t info = 0xABC;
    MagicCookie_t c = MCNewCookie(jar, &info);
    void* p = nullptr;
    ASSERT_EQ(MCGetCookieInfoPtr(jar, c, &p), mgNoErr);
    // 3000 more cookies reach index 3000, on page 2. The pointer was taken when there was one
    // page, so adding pages must not move the existing ones.
    for (int i = 0; i < 3000; ++i)
        MCNewCookie(jar, nullptr);
    uintptr_t seen;
    std::memcpy(&seen, p, sizeof seen);
    EXPECT_EQ(seen, info);
}

TEST_F(CookieJarTest, CookieListHoldsTheLiveCookiesInSlotOrder) {
    MagicCookieJar jar = Jar(MCNewJar());
    UHandle list = nullptr;
    ASSERT_EQ(MCGetCookieList(jar, &list), mgNoErr);
    ASSERT_NE(list, nullptr);
    // The handle holds a 4-byte count followed by 4 bytes for each cookie, so an empty jar gives
    // just the count. A null handle passed in is replaced with a new one.
    EXPECT_EQ(DSGetHandleSize(list), 4);
    int32_t count = -1;
    std::memcpy(&count, *list, 4);
    EXPECT_EQ(count, 0);

    std::vector<MagicCookie_t> c;
    for (int i = 0; i < 1030; ++i)
        c.push_back(MCNewCookie(jar, nullptr));
    // One hole on page 0 and one on page 1, so the list has to skip free slots on both.
    MCDisposeCookie(jar, c[2], nullptr);
    MCDisposeCookie(jar, c[1027], nullptr);
    // The higher position is erased first; erasing position 2 first would move the other entry to
    // 1026.
    c.erase(c.begin() + 1027);
    c.erase(c.begin() + 2);
    // The handle from the first call is passed again and has to grow, here to 4 + 4 * 1028 = 4116
    // bytes.
    ASSERT_EQ(MCGetCookieList(jar, &list), mgNoErr);
    ASSERT_EQ(DSGetHandleSize(list), static_cast<int32_t>(4 + 4 * c.size()));
    std::memcpy(&count, *list, 4);
    ASSERT_EQ(count, static_cast<int32_t>(c.size()));
    std::vector<MagicCookie_t> listed(c.size());
    std::memcpy(listed.data(), *list + 4, 4 * c.size());
    EXPECT_EQ(listed, c);
    DSDisposeHandle(list);
}

TEST_F(CookieJarTest, DisposingAJarWithLiveCookiesReportsThem) {
    // Not registered with the fixture, because this test disposes the jar itself.
    MagicCookieJar jar = MCNewJar();
    for (int i = 0; i < 3; ++i)
        MCNewCookie(jar, nullptr);
    // Must exist before the jar is disposed, or the report would be missed.
    CapturedReports reports;
    EXPECT_EQ(MCDisposeJar(jar), mgNoErr);
    EXPECT_TRUE(reports.contains("Disposing jar with 3 cookies remaining"));
    EXPECT_EQ(reports.last().level, kDPrintf);
}

TEST_F(CookieJarTest, JarFullAtOneMillionCookies) {
    // An info size of 0 keeps the million slots small.
    MagicCookieJar jar = Jar(MCNewBigJar(0));
    for (uint32_t i = 0; i < 1024u * 1024u; ++i)
        ASSERT_EQ(Index(MCNewCookie(jar, nullptr)), i);
    // The 20-bit index is used up at 1024 pages of 1024 slots, so creation fails with 0 and the
    // size stays as it was.
    EXPECT_EQ(MCNewCookie(jar, nullptr), 0u);
    int32_t n = 0;
    MCJarSize(jar, &n);
    EXPECT_EQ(n, 1024 * 1024);
}

TEST_F(CookieJarTest, FailedPageLeavesTheJarAsItWas) {
    MagicCookieJar jar = Jar(MCNewBigJar(4));
    for (int i = 0; i < 1024; ++i)
        MCNewCookie(jar, nullptr);
    // Page 0 is exactly full, so the next cookie needs a new page and the injected failure hits
    // that allocation.
    MemInjectAllocFailures(1);
    EXPECT_EQ(MCNewCookie(jar, nullptr), 0u);
    MemInjectAllocFailures(0);
    MagicCookie_t c = MCNewCookie(jar, nullptr);
    // The failed attempt used up no index: the retry gets 1024, the first slot of page 1.
    EXPECT_EQ(Index(c), 1024u);
    EXPECT_TRUE(MCIsACookie(jar, c));
}

TEST_F(CookieJarTest, CountedJarRetainsAndReleases) {
    MagicCookieJar jar = Jar(MCNewRefJar());
    uintptr_t info = 0xFEED;
    MagicCookie_t c = MCNewCookie(jar, &info);
    uintptr_t word = 0;
    EXPECT_TRUE(MCRetainCookie(jar, c, &word));
    EXPECT_EQ(word, info);
    // Release returns the count before it is lowered. A new cookie starts at 1 and the retain made
    // it 2, so the results are 2 and then 1, and the release that returns 1 disposes the cookie.
    EXPECT_EQ(MCReleaseCookie(jar, c), 2);
    EXPECT_TRUE(MCIsACookie(jar, c));
    EXPECT_EQ(MCReleaseCookie(jar, c), 1);
    EXPECT_FALSE(MCIsACookie(jar, c));
    word = 1;
    EXPECT_FALSE(MCRetainCookie(jar, c, &word));
    // A refused retain sets the output to 0, where a refused MCGetCookieInfo leaves it alone.
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(MCReleaseCookie(jar, c), 0);

    MagicCookieJar plain = Jar(MCNewJar());
    MagicCookie_t p = MCNewCookie(plain, &info);
    word = 1;
    EXPECT_FALSE(MCRetainCookie(plain, p, &word));
    EXPECT_EQ(word, 0u);
    // 0 means refused: a jar without counts does not lower anything, and the cookie stays live.
    EXPECT_EQ(MCReleaseCookie(plain, p), 0);
    EXPECT_TRUE(MCIsACookie(plain, p));
}

TEST_F(CookieJarTest, RetainAndReleaseFromManyThreadsBalance) {
    MagicCookieJar jar = Jar(MCNewRefJar());
    MagicCookie_t c = MCNewCookie(jar, nullptr);
    RunOnThreads(4, [&](int) {
        for (int i = 0; i < 2000; ++i) {
            uintptr_t w;
            ASSERT_TRUE(MCRetainCookie(jar, c, &w));
            // The creator's reference is held throughout, so a thread that has just retained sees
            // at least 2. A result of 1 would mean that a count was lost and the cookie disposed
            // under the other threads.
            ASSERT_GT(MCReleaseCookie(jar, c), 1);
        }
    });
    EXPECT_EQ(MCReleaseCookie(jar, c), 1);
    EXPECT_FALSE(MCIsACookie(jar, c));
}

TEST_F(CookieJarTest, ACountedJarHoldsOnlyItsOwnLockAndItsDisposeFreesIt) {
    AllocTracker* tracker = NewAllocTracker();
    ASSERT_NE(tracker, nullptr);
    // The hook takes plain function pointers, so the lambdas capture nothing and get the tracker
    // through the untyped first argument.
    ThAllocTrackerHook hook{
        tracker,
        [](void* t, intptr_t item, long size, char const* file, long line) {
            static_cast<AllocTracker*>(t)->RecordNewItemLong(item, size, file, line);
        },
        [](void* t, intptr_t item) { static_cast<AllocTracker*>(t)->RecordReleaseItem(item); }};
    // Installed before the jar is made, so that the jar's lock is recorded, and removed before the
    // tracker is disposed and the local hook goes away.
    ThMutexSetAllocTracker(&hook);
    MagicCookieJar jar = MCNewRefJar();
    MagicCookie_t kept = MCNewCookie(jar, nullptr);
    MagicCookie_t released = MCNewCookie(jar, nullptr);
    MCNewCookie(jar, nullptr);
    // Three cookies but one tracked object, so no cookie has a lock of its own.
    EXPECT_EQ(tracker->GetNumUnreleasedObjs(), 1) << "the counts live under the jar's lock";
    MCReleaseCookie(jar, released);
    EXPECT_EQ(tracker->GetNumUnreleasedObjs(), 1);
    EXPECT_TRUE(MCIsACookie(jar, kept));
    {
        // Two cookies are still live, so disposing the jar reports them; the capture keeps that
        // report out of the test output.
        CapturedReports reports;
        MCDisposeJar(jar);
    }
    EXPECT_EQ(tracker->GetNumUnreleasedObjs(), 0);
    ThMutexSetAllocTracker(nullptr);
    DisposeAllocTracker(tracker);
}

// A reader that races with disposes never sees the info of another cookie:
// either the cookie is live and the info is its own, or the result is 1 and the
// output is untouched (refused at once) or 0 (disposed during the read).
template <typename Word>
void RaceOneWordReadsWithDisposes(MagicCookieJar jar) {
    // Word must have the size of the jar's info, since a read copies that many bytes into a single
    // Word.
    constexpr Word kUntouched = static_cast<Word>(0x5A5A5A5A);
    std::atomic<MagicCookie_t> current{0};
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0}, refused{0};
    std::atomic<int> readersRunning{0};
    // Ties the info to its cookie, so a value left by an earlier or later cookie in the same slot
    // is recognised.
    auto infoOf = [](MagicCookie_t c) { return static_cast<Word>(c) ^ static_cast<Word>(0x80000001); };
    std::thread writer([&] {
        // The readers are running before the first cookie, and the race goes on
        // until one of them has been refused (bounded).
        while (readersRunning.load() < 3)
            std::this_thread::yield();
        // Runs at least 100000 rounds, and up to 10 million while no reader has been refused.
        for (int i = 0; i < 100000 || (refused.load() == 0 && i < 10000000); ++i) {
            MagicCookie_t c = MCNewCookie(jar, nullptr);
            Word info = infoOf(c);
            MCSetCookieInfo(jar, c, &info);
            // Published after the info is set and before the disposal, so readers keep picking up
            // cookies that are about to be, or already are, disposed.
            current.store(c);
            MCDisposeCookie(jar, c, nullptr);
        }
        stop.store(true);
    });
    std::vector<std::thread> readers;
    // The number of readers must match the 3 the writer waits for; with fewer it would wait
    // forever.
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            readersRunning.fetch_add(1);
            while (!stop.load()) {
                MagicCookie_t c = current.load();
                Word out = kUntouched;
                MgErr err = MCGetCookieInfo(jar, c, &out);
                reads.fetch_add(1);
                // A failed assertion below returns from this lambda only. That reader ends, and
                // the writer and the other readers carry on.
                if (err == mgNoErr) {
                    // Set right after creation: 0 until then.
                    ASSERT_TRUE(out == infoOf(c) || out == 0) << std::hex << out << " for " << c;
                } else {
                    refused.fetch_add(1);
                    ASSERT_TRUE(out == kUntouched || out == 0) << std::hex << out << " for " << c;
                }
            }
        });
    }
    // The writer is joined first because it sets the flag that ends the readers' loops.
    writer.join();
    for (std::thread& t : readers)
        t.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_GT(refused.load(), 0);
}

TEST_F(CookieJarTest, FourByteReadsRacingDisposesNeverSeeAnotherCookiesInfo) {
    RaceOneWordReadsWithDisposes<uint32_t>(Jar(MCNewBigJar(4)));
}

TEST_F(CookieJarTest, EightByteReadsRacingDisposesNeverSeeAnotherCookiesInfo) {
    RaceOneWordReadsWithDisposes<uint64_t>(Jar(MCNewBigJar(8)));
}

TEST_F(CookieJarTest, DebugFormatOfACookie) {
    CapturedReports reports;
    // The stream is a temporary that ends with this statement, so the report is complete when it
    // is read. The text keeps its leading zeros, eight hex digits in all.
    DebugStream("test", 1, "", kDPrintf) << DbgFmtCookie(0x00A00123);
    EXPECT_EQ(reports.last().text, "0x00a00123");
}

TEST(CookieArrayTest, SizesAndEntries) {
    // This test does not use the fixture, so it prepares the process zone itself.
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    CookieArray a;
    EXPECT_EQ(a.Size(), 0);
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(a.SetSize(-1), mgArgErr);
    ASSERT_EQ(a.SetSize(3), mgNoErr);
    EXPECT_EQ(a.Size(), 3);
    EXPECT_EQ(a.Set(1, 0x100005), mgNoErr);
    // The size is 3, so 3 is the first index out of range. Writing there is an error, while
    // reading there just gives 0.
    EXPECT_EQ(a.Set(3, 0x100006), mgArgErr);
    EXPECT_EQ(a.Set(-1, 0x100006), mgArgErr);
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(a[1], 0x100005u);
    EXPECT_EQ(a[3], 0u);
    ASSERT_EQ(a.SetSize(5), mgNoErr);
    // Growing keeps the existing entries.
    EXPECT_EQ(a[1], 0x100005u);
    EXPECT_EQ(a[4], 0u) << "new entries are 0";
    EXPECT_EQ(a.SetSize(0), mgNoErr);
    EXPECT_EQ(a.Size(), 0);
    EXPECT_EQ(a[1], 0u);
}

TEST_F(CookieJarTest, TypedJarWrapsTheCInterface) {
    struct Rec {
        int value;
    } r1{1}, r2{2};
    // The info type is the pointer itself, so the jar stores addresses of the records and not
    // copies of them.
    CookieJar<Rec*> jar;
    EXPECT_FALSE(jar.IsValid());
    EXPECT_EQ(jar.NewCookie(&r1), 0u);
    CookieArray cookies;
    // Before Create the list call succeeds with an empty array, while NewCookie gives 0.
    EXPECT_EQ(jar.GetCookies(cookies), mgNoErr);
    EXPECT_EQ(cookies.Size(), 0);

    ASSERT_EQ(jar.Create(), mgNoErr);
    EXPECT_TRUE(jar.IsValid());
    MagicCookie_t c1 = jar.NewCookie(&r1);
    MagicCookie_t c2 = jar.NewCookie(&r2);
    Rec* out = nullptr;
    EXPECT_EQ(jar.GetCookieInfo(c2, &out), mgNoErr);
    EXPECT_EQ(out, &r2);
    EXPECT_EQ(jar.FindCookie(&r1), c1);
    EXPECT_TRUE(jar.IsACookie(c1));
    int32_t n = 0;
    EXPECT_EQ(jar.JarSize(&n), mgNoErr);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(jar.GetCookies(cookies), mgNoErr);
    ASSERT_EQ(cookies.Size(), 2);
    EXPECT_EQ(cookies[0], c1);
    EXPECT_EQ(cookies[1], c2);
    EXPECT_EQ(jar.SetCookieInfo(c1, &r2), mgNoErr);
    EXPECT_EQ(jar.DisposeCookie(c1, &out), mgNoErr);
    // The info of the first cookie was replaced just before, so disposing it hands back the second
    // record.
    EXPECT_EQ(out, &r2);
    EXPECT_EQ(jar.DisposeCookie(c2), mgNoErr);
    // Both cookies are disposed by now, so the jar goes away empty.
    EXPECT_EQ(jar.Dispose(), mgNoErr);
    EXPECT_FALSE(jar.IsValid());
}

}  // namespace ZB_FILE_LOCAL
