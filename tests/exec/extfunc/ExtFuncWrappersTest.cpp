// Calls into external code from compiled code: the bookkeeping words around
// the call, exceptions caught into 1097 or, with catching off, ending the
// process at the callback table's edge, the element requeued when the call
// left another element current, library callbacks and growing arrays.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "exec/support/CleanupTestSupport.h"
#include "exec/sched/ElementCleanup.h"
#include "exec/ExecGenCallbacks.h"
#include "exec/sched/ExecSettings.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/sched/RunQueue.h"
#include "exec/extfunc/ExtFuncDynLib.h"
#include "exec/extfunc/ExtFuncGenCallbacks.h"
#include "exec/extfunc/ExtFuncWrappers.h"
#include "manager/app/GenCallbackSlots.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

// What the external function saw of the element and its context.
struct Observed {
    void* externalCall = nullptr;
    int32_t runStage = 0;
    DSHeader* ds = nullptr;
    int calls = 0;
};

// External functions receive only the data space header, so they reach the context and element
// through these globals. SetUp sets the context, Run the element; TearDown clears both.
Observed gSeen;
ExecContext* gContext = nullptr;
QElement* gElement = nullptr;
QElement* gSwitchTo = nullptr;

void Observe(DSHeader* ds) {
    // Read while the call is in progress, since the wrapper puts these words back before it
    // returns.
    gSeen.externalCall = gContext ? gContext->externalCall : nullptr;
    gSeen.runStage = gElement ? gElement->runStage : 0;
    gSeen.ds = ds;
    ++gSeen.calls;
}

void Throw(DSHeader* ds) {
    Observe(ds);
    throw std::runtime_error("foreign failure");
}

void ThrowAnything(DSHeader*) {
    // An int is no std::exception, so a handler for that type alone would miss it.
    throw 7;
}

void RegisterAbortCallback(DSHeader* ds) {
    Observe(ds);
    // Registers on the element that is being called, during the call, so the wrapper finds a
    // callback to clear on return.
    EXPECT_EQ(SetElementCleanupProc(gElement, RecordCleanup, 9), mgNoErr);
}

void RunOtherCode(DSHeader* ds) {
    Observe(ds);
    // Stands for external code that ran other elements and came back with one of them still
    // current.
    gContext->current = gSwitchTo;
}

// A context of its own, on a run queue of its own, running an element of a
// data space; catching as configured by default.
class ExtFuncWrapperTest : public CleanupTableTest {
protected:
    void SetUp() override {
        CleanupTableTest::SetUp();
        ASSERT_EQ(InitPrEQ(&m_queue, 30), mgNoErr);
        m_context.tag = kExecContextTag;
        m_context.runQueue = &m_queue;
        // A non-null previous value shows that the wrapper restores what was there and does not
        // merely clear the word.
        m_context.externalCall = &m_previousCall;
        gSeen = {};
        gContext = &m_context;
        // The setting is shared by the whole process, so it is saved here and put back in
        // TearDown.
        m_catching = GetExecSettings().extFuncCatching.load();
        GetExecSettings().extFuncCatching.store(1);
    }
    void TearDown() override {
        GetExecSettings().extFuncCatching.store(m_catching);
        gContext = nullptr;
        gElement = nullptr;
        gSwitchTo = nullptr;
        DisposePrEQ(&m_queue);
        CleanupTableTest::TearDown();
    }

    // The element runs on the context, at the given run stage.
    void Run(QElement* element, int32_t runStage = 3) {
        // The owner leads the wrapper to the context, whose run queue takes the element if it has
        // to be requeued.
        element->owner = &m_context;
        element->runStage = runStage;
        m_context.current = element;
        gElement = element;
    }
    static intptr_t OffsetOf(DSHeader* ds, QElement* element) {
        // The wrapper is given the element as a byte distance from the header. The subtraction is
        // done on integers, as the two pointers need not lie in one array.
        return static_cast<intptr_t>(reinterpret_cast<uintptr_t>(element) - reinterpret_cast<uintptr_t>(ds));
    }

    PrEQ m_queue{};
    ExecContext m_context{};
    int m_previousCall = 0;
    int32_t m_catching = 1;
};

TEST_F(ExtFuncWrapperTest, DuringTheCallTheElementIsTheExternalCallAtRunStageMinusOne) {
    CleanupDS d("Ext.vi", 1);
    // The same holds for the top element and for a clone, which differ only in their offset.
    for (QElement* element : {d.Top(), d.Clone(0)}) {
        Run(element, 5);
        gSeen = {};
        EXPECT_EQ(ExtFuncWrapper(Observe, 0, d.H(), OffsetOf(d.H(), element)), 0);
        EXPECT_EQ(gSeen.calls, 1);
        EXPECT_EQ(gSeen.ds, d.H());
        EXPECT_EQ(gSeen.externalCall, element);
        EXPECT_EQ(gSeen.runStage, -1);
        EXPECT_EQ(m_context.externalCall, &m_previousCall) << "restored afterwards";
        EXPECT_EQ(element->runStage, 5);
        // RemExecQ returns 0 for an element that is not queued and 1 when it removed one.
        EXPECT_EQ(RemExecQ(&m_queue, element), 0) << "not requeued";
    }
}

TEST_F(ExtFuncWrapperTest, AnExceptionIsCaughtInto1097AndTheWordsAreRestored) {
    CleanupDS d("Ext.vi");
    Run(d.Top(), 4);
    // One function throws a std::exception and the other a plain int; both must end in the same
    // code.
    for (ExtFuncProc f : {Throw, ThrowAnything}) {
        CapturedReports reports;
        EXPECT_EQ(ExtFuncWrapper(f, 1, d.H(), OffsetOf(d.H(), d.Top())), kExtFuncExceptionErr);
        // A caught exception makes no abort-level report; with catching off, that report ends the
        // process.
        EXPECT_EQ(reports.count(kDAbort), 0u);
        EXPECT_EQ(d.Top()->runStage, 4);
        EXPECT_EQ(m_context.externalCall, &m_previousCall);
    }
    GetExecSettings().extFuncCatching.store(-3);
    EXPECT_EQ(ExtFuncWrapper(Throw, 0, d.H(), OffsetOf(d.H(), d.Top())), kExtFuncExceptionErr)
        << "any nonzero value catches";
}

TEST_F(ExtFuncWrapperTest, TheElementsAbortCallbackIsClearedWhenTheCallReturns) {
    CleanupDS d("Ext.vi", 2);
    Run(d.Clone(1));
    // The top element gets a pair of its own, with argument 1, to show that only the called
    // clone's pair is cleared.
    ASSERT_EQ(SetElementCleanupProc(d.Top(), RecordCleanup, 1), mgNoErr);
    EXPECT_EQ(ExtFuncWrapper(RegisterAbortCallback, 0, d.H(), OffsetOf(d.H(), d.Clone(1))), 0);
    EXPECT_EQ(ElementCleanupPairOf(d.Clone(1)).proc, nullptr);
    EXPECT_EQ(ElementCleanupPairOf(d.Top()).arg, 1u) << "another element's pair stays";
}

TEST_F(ExtFuncWrapperTest, CodeThatLeftAnotherElementCurrentGetsTheElementRequeued) {
    CleanupDS d("Ext.vi");
    CleanupDS other("Other.vi");
    Run(d.Top(), 2);
    gSwitchTo = other.Top();
    // The result is 1 because another element is current after the call; it was 0 where the
    // element stayed current. The run stage and the external call word are restored in this case
    // too.
    EXPECT_EQ(ExtFuncWrapper(RunOtherCode, 0, d.H(), OffsetOf(d.H(), d.Top())), 1);
    EXPECT_EQ(d.Top()->runStage, 2);
    EXPECT_EQ(m_context.externalCall, &m_previousCall);
    EXPECT_EQ(RemExecQ(&m_queue, d.Top()), 1) << "on its context's run queue";
}

TEST_F(ExtFuncWrapperTest, BadArgumentsCallNothing) {
    CleanupDS d("Ext.vi");
    EXPECT_EQ(ExtFuncWrapper(nullptr, 0, d.H(), 0), mgArgErr);
    EXPECT_EQ(ExtFuncWrapper(Observe, 0, nullptr, 0), mgArgErr);
    // Both refusals come before the function is called.
    EXPECT_EQ(gSeen.calls, 0);
}

// The slots of the step, as the start-up installs them.
TEST_F(ExtFuncWrapperTest, TheStepInstallsItsFourSlots) {
    ASSERT_EQ(InstallExecGenCallbacks(), mgNoErr);
    ASSERT_EQ(InstallExtFuncGenCallbacks(), mgNoErr);
    ExpectInstalledSlotRows({ZB_EXPECTED_SLOT(726, ExtFuncWrapper), ZB_EXPECTED_SLOT(836, ExtFuncCBWrapper),
                             ZB_EXPECTED_SLOT(837, ExtFuncDynLibWrapper),
                             ZB_EXPECTED_SLOT(838, ExtFuncParamSizeWrapper)});
    // The slot must hold the plain address of the wrapper, since callers cast the word back to a
    // function pointer.
    EXPECT_EQ(gGenCallbacks[726], reinterpret_cast<uintptr_t>(&ExtFuncWrapper));
}

void EchoReports(char const*, int, char const*, _DebugOutputLevel level, char const* text) {
    // EXPECT_DEATH matches its pattern against the child's stderr, so the level and text must be
    // written there.
    std::fprintf(stderr, "report %d: %s\n", static_cast<int>(level), text ? text : "");
}

using SlotExtFuncWrapper = int32_t (*)(ExtFuncProc, uintptr_t, DSHeader*, intptr_t);

class ExtFuncWrapperDeathTest : public ExtFuncWrapperTest {
protected:
    void SetUp() override {
        // The style must be set before the death test starts. "threadsafe" runs the test again in
        // a new process up to the dying statement, while "fast" only forks.
        GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe");
        ExtFuncWrapperTest::SetUp();
    }
};

// Catching off: the exception passes the wrapper and ends at the edge of the
// callback table with a level-4 report, which ends the process.
TEST_F(ExtFuncWrapperDeathTest, WithCatchingOffTheExceptionEndsTheProcessAtTheTablesEdge) {
    CleanupDS d("Ext.vi");
    Run(d.Top());
    ASSERT_EQ(InstallExecGenCallbacks(), mgNoErr);
    ASSERT_EQ(InstallExtFuncGenCallbacks(), mgNoErr);
    GetExecSettings().extFuncCatching.store(0);
    // Called through the table, as compiled code does, so that the exception meets the edge of the
    // table.
    auto const slot = reinterpret_cast<SlotExtFuncWrapper>(gGenCallbacks[726]);
    // The statement runs in a child process, so the stream handler set in it does not reach the
    // other tests.
    EXPECT_DEATH(
        {
            SetDebugStreamHandler(EchoReports);
            slot(Throw, 0, d.H(), OffsetOf(d.H(), d.Top()));
        },
        "report 4: exception caught in ExtFuncWrapper: foreign failure");
}

// Library callbacks.
int gCallbackArg = 0;
void Callback(void* arg) {
    gCallbackArg = *static_cast<int*>(arg);
}
void ThrowingCallback(void*) {
    throw std::logic_error("callback failure");
}

TEST_F(ExtFuncWrapperTest, CallbacksGetTheirArgumentAndExceptionsAreCaught) {
    int arg = 41;
    // The argument pointer is passed on unchanged: the callback reads 41 through it.
    EXPECT_EQ(ExtFuncCBWrapper(Callback, 1, &arg), mgNoErr);
    EXPECT_EQ(gCallbackArg, 41);
    EXPECT_EQ(ExtFuncCBWrapper(ThrowingCallback, 0, nullptr), kExtFuncExceptionErr);
    EXPECT_EQ(ExtFuncCBWrapper(nullptr, 0, &arg), mgArgErr);
}

TEST_F(ExtFuncWrapperDeathTest, ACallbacksExceptionWithCatchingOffEndsTheProcess) {
    // This test calls the wrapper directly and not through its slot, and the process ends in the
    // same way.
    GetExecSettings().extFuncCatching.store(0);
    EXPECT_DEATH(
        {
            SetDebugStreamHandler(EchoReports);
            ExtFuncCBWrapper(ThrowingCallback, 0, nullptr);
        },
        "report 4: exception caught in ExtFuncCBWrapper: callback failure");
}

// Arrays: an int32 count in a header of headerSize bytes, then the elements.
int32_t CountOf(UHandle h) {
    int32_t count = 0;
    // Copied bytewise, because the handle is typed as bytes and not as an int32.
    std::memcpy(&count, *h, sizeof count);
    return count;
}

TEST_F(ExtFuncWrapperTest, AnArrayGrowsToTheMinimumClearedAndNeverShrinks) {
    UHandle array = nullptr;
    // A minimum of 3 elements of 4 bytes after an 8-byte header makes 20 bytes.
    ASSERT_EQ(ExtFuncParamSizeWrapper(&array, 3, 8, 4), mgNoErr);
    ASSERT_NE(array, nullptr) << "allocated when null";
    EXPECT_EQ(CountOf(array), 3);
    EXPECT_EQ(DSGetHandleSize(array), 8 + 3 * 4);
    for (int i = 8; i < 20; ++i)
        EXPECT_EQ((*array)[i], 0) << i;
    // Marks the old elements, bytes 8 to 19, so that growing can be seen to keep them.
    std::memset(*array + 8, 0xAB, 12);

    EXPECT_EQ(ExtFuncParamSizeWrapper(&array, 2, 8, 4), mgNoErr);
    EXPECT_EQ(CountOf(array), 3) << "never shrinks";
    EXPECT_EQ(DSGetHandleSize(array), 20);

    // Growing to 5 gives 8 + 5 * 4 = 28 bytes: byte 19 is the last old one, and bytes 20 to 27
    // must be cleared.
    ASSERT_EQ(ExtFuncParamSizeWrapper(&array, 5, 8, 4), mgNoErr);
    EXPECT_EQ(CountOf(array), 5);
    EXPECT_EQ(DSGetHandleSize(array), 28);
    EXPECT_EQ((*array)[19], 0xAB) << "the old elements stay";
    for (int i = 20; i < 28; ++i)
        EXPECT_EQ((*array)[i], 0) << i;

    EXPECT_EQ(ExtFuncParamSizeWrapper(&array, -1, 8, 4), mgArgErr);
    // The count takes 4 bytes, so a 2-byte header cannot hold it.
    EXPECT_EQ(ExtFuncParamSizeWrapper(&array, 1, 2, 4), mgArgErr) << "no room for the count";
    EXPECT_EQ(ExtFuncParamSizeWrapper(nullptr, 1, 8, 4), mgArgErr);
    // INT32_MAX elements of 4 bytes need far more than a 32-bit size can express, hence the memory
    // error.
    EXPECT_EQ(ExtFuncParamSizeWrapper(&array, INT32_MAX, 8, 4), mFullErr);
    // The refused calls leave the array as it was.
    EXPECT_EQ(CountOf(array), 5);
    DSDisposeHandle(array);
}

}  // namespace ZB_FILE_LOCAL
