// Asynchronous references: one finish, whichever of completion and
// cancellation comes first, the callback once or not at all after a cancel,
// and the debug texts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "server/base/AsyncRef.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// A method reference as the completing code sees one.
class TestMethRef : public MethAsyncRef {
public:
    TestMethRef() : MethAsyncRef(nullptr, 1, 2001, 3, nullptr) {}
    void UserCancel() override { CancelCallback(); }
    void Finish(int err, unsigned char* errText, void*) override {
        finishes.fetch_add(1);
        error = err;
        errorText = errText;
        Notify();
    }
    char const* GetClassString() const override { return "TestMethRef"; }
    std::atomic<int> finishes{0};
};

class TestPropRef : public PropAsyncRefBase {
public:
    TestPropRef() : PropAsyncRefBase(nullptr, 2, 1, nullptr) {}
    void UserCancel() override { CancelCallback(); }
    char const* GetClassString() const override { return "TestPropRef"; }
};

std::atomic<int> g_calls{0};

void Count(MethAsyncRef*, void*) {
    g_calls.fetch_add(1);
}

// Request ids name one waiting request each: never 0, and never 11, which a
// server's refusals carry.
TEST(AsyncRefTest, RequestIdsAreNeverZeroOrTheRefusalsId) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < 64; ++i)
        ids.push_back(TestPropRef().requestId);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0u);
        EXPECT_NE(ids[i], 11u);
        if (i) {
            EXPECT_GT(ids[i], ids[i - 1]);
        }
    }
}

TEST(AsyncRefTest, FinishesOnceAndCallsOnce) {
    g_calls = 0;
    TestMethRef ref;
    ref.SetCallback(Count, &ref);
    EXPECT_TRUE(ref.FinishOnce(0, nullptr, nullptr));
    EXPECT_FALSE(ref.FinishOnce(66, nullptr, nullptr));
    EXPECT_EQ(ref.finishes, 1);
    EXPECT_EQ(ref.error, 0);
    EXPECT_EQ(g_calls, 1);
}

TEST(AsyncRefTest, AfterACancelTheResultIsKeptAndNobodyIsCalled) {
    g_calls = 0;
    TestMethRef ref;
    ref.SetCallback(Count, nullptr);
    ref.UserCancel();
    EXPECT_EQ(ref.GetCallback(), nullptr);
    EXPECT_TRUE(ref.FinishOnce(1130, nullptr, nullptr));
    EXPECT_EQ(ref.error, 1130);
    EXPECT_EQ(g_calls, 0);
    TestPropRef prop;
    prop.UserCancel();
    unsigned char text[] = "\x04" "gone";
    EXPECT_TRUE(prop.FinishOnce(66, text, nullptr));
    EXPECT_EQ(prop.error, 66);
    EXPECT_EQ(prop.errorText, nullptr);
}

// The canceller reuses its user data (plain memory) as soon as the cancel
// returns: under ThreadSanitizer a callback still touching it is a race.
TEST(AsyncRefTest, CompletionRacingCancellationFinishesOnce) {
    for (int round = 0; round < 200; ++round) {
        g_calls = 0;
        int userData = 0;
        TestMethRef ref;
        ref.SetCallback(
            [](MethAsyncRef*, void* data) {
                ++*static_cast<int*>(data);
                g_calls.fetch_add(1);
            },
            &userData);
        std::thread a([&] { ref.FinishOnce(0, nullptr, nullptr); });
        std::thread b([&] {
            ref.UserCancel();
            userData = -1;
            ref.FinishOnce(43, nullptr, nullptr);
        });
        a.join();
        b.join();
        ASSERT_EQ(ref.finishes, 1);
        ASSERT_LE(g_calls, 1);
        ASSERT_EQ(userData, -1);
    }
}

// Once a cancel returns the caller may free its user data: a callback
// already under way on another thread has ended by then.
TEST(AsyncRefTest, ACancelReturnsOnlyAfterACallbackUnderWay) {
    struct Waiter {
        std::atomic<bool> entered{false};
        std::atomic<bool> left{false};
    } waiter;
    TestMethRef ref;
    ref.SetCallback(
        [](MethAsyncRef*, void* data) {
            auto* const w = static_cast<Waiter*>(data);
            w->entered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            w->left = true;
        },
        &waiter);
    std::thread completer([&] { ref.FinishOnce(0, nullptr, nullptr); });
    while (!waiter.entered)
        std::this_thread::yield();
    ref.UserCancel();
    EXPECT_TRUE(waiter.left);
    completer.join();
}

// A callback may cancel or set its own reference's callback.
TEST(AsyncRefTest, TheCallbackMayCancelItsOwnReference) {
    g_calls = 0;
    TestMethRef ref;
    ref.SetCallback(
        [](MethAsyncRef* self, void*) {
            self->UserCancel();
            g_calls.fetch_add(1);
        },
        nullptr);
    EXPECT_TRUE(ref.FinishOnce(0, nullptr, nullptr));
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(ref.GetCallback(), nullptr);
}

std::string Hex(void const* p) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*" PRIxPTR, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<uintptr_t>(p));
    return text;
}

TEST(AsyncRefTest, DBPrintWritesTheBaseAndTheMethodLines) {
    CapturedReports reports;
    TestMethRef ref;
    ref.error = 55;
    ref.DBPrint("pend");
    std::string const null = Hex(nullptr);
    EXPECT_TRUE(reports.contains("++++++ pend:TestMethRef (" + Hex(&ref) + ") (AsyncRef)\n\t\tapro=" + null +
                                 "; next=" + null + "; uDat=" + null + "\n\t\terr =  55; eStr=NULL"));
    EXPECT_TRUE(reports.contains("... (MethAsyncRef continued)\n\t\tcbak=" + null +
                                 "; clas=0x00000001\n\t\tmsel=0x000007d1; nPar=   3; pVec=" + null));
    EXPECT_EQ(reports.last().file, "server/tcpserver");
    TestPropRef prop;
    reports.clear();
    prop.DBPrint(nullptr);
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_TRUE(reports.contains("++++++ :TestPropRef ("));
}

}  // namespace ZB_FILE_LOCAL
