// The .NET node routines of the callback table, the exported .NET functions,
// the error-cluster setter and the .NET manager: no runtime here.
#include "dotnet/DotNetEntryPoints.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dotnet/DotNetErrorCluster.h"
#include "dotnet/DotNetManager.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// Values the routines must leave as they are.
constexpr int kInt = 0x5A5A5A5A;
constexpr MagicCookie_t kCookie = 0x12345678;

// Several fields point into the object itself, and Expect compares them with its own addresses. A
// copy would still point at the source object and fail, so each test uses one local and passes its
// fields by address.
struct Outputs {
    int ints[2] = {kInt, kInt};
    MagicCookie_t cookie = kCookie;
    MagicCookie_t* cookiePtr = &cookie;
    DotNetItemPrivDataRec* priv = nullptr;
    // These two are only recognisable non-null values made from the addresses of the ints; nothing
    // here reads a string through them.
    LStr** text = reinterpret_cast<LStr**>(&ints[0]);
    LStr** error = reinterpret_cast<LStr**>(&ints[1]);
    unsigned char bytes[4] = {1, 2, 3, 4};

    void Expect() const {
        EXPECT_EQ(ints[0], kInt);
        EXPECT_EQ(ints[1], kInt);
        EXPECT_EQ(cookie, kCookie);
        EXPECT_EQ(cookiePtr, &cookie);
        EXPECT_EQ(priv, nullptr);
        // In a const member &ints[0] points to const int, and reinterpret_cast cannot remove
        // const, hence LStr* const*.
        EXPECT_EQ(text, reinterpret_cast<LStr* const*>(&ints[0]));
        EXPECT_EQ(error, reinterpret_cast<LStr* const*>(&ints[1]));
        EXPECT_EQ(std::memcmp(bytes, "\1\2\3\4", 4), 0);
    }
};

// One set of outputs passes through all the calls and is checked once at the end, so a change to
// it does not tell which routine made it. DotNetSetErrorIOClust, in slot 779, is left out because
// it does real work; the fixture further down covers it.
TEST(DotNetEntryPointsTest, EverySlotRoutineAnswers53AndLeavesItsOutputsAlone) {
    Outputs o;
    EXPECT_EQ(DotNetPropPushArgFunc(nullptr, o.bytes, nullptr, 1, nullptr, &o.ints[0], &o.error), mgNotSupported);
    EXPECT_EQ(DotNetPropPopArgFunc(nullptr, &o.ints[0], nullptr, 1, &o.ints[1], &o.error), mgNotSupported);
    EXPECT_EQ(DotNetPropSetGet(nullptr, 1, nullptr, 2, o.bytes, &o.cookie, nullptr, &o.ints[0], 3, &o.error),
              mgNotSupported);
    EXPECT_EQ(DotNetReleaseInstance(nullptr, &o.ints[0], 1), mgNotSupported);
    EXPECT_EQ(DotNetInvokePopArgFunc(nullptr, &o.ints[0], o.bytes, nullptr, 1, 2, &o.error), mgNotSupported);
    EXPECT_EQ(DotNetInvokePushArgFunc(nullptr, o.bytes, nullptr, 1, &o.ints[0], o.text, 2, &o.error),
              mgNotSupported);
    EXPECT_EQ(DotNetInvokeMethod(nullptr, 1, nullptr, 2, &o.cookie, o.bytes, 3, &o.priv, &o.ints[0], 4, &o.error),
              mgNotSupported);
    // The constructor routine gets the address of the cookie pointer, so it could change the
    // pointer or the cookie behind it; Expect checks both.
    EXPECT_EQ(DotNetInvokeConstructor(nullptr, nullptr, 1, 2, &o.priv, &o.ints[0], &o.cookiePtr, &o.error),
              mgNotSupported);
    EXPECT_EQ(DotNetDownCast(nullptr, &o.cookie, o.bytes, o.bytes, &o.error), mgNotSupported);
    o.Expect();
}

TEST(DotNetEntryPointsTest, EveryExportedFunctionAnswers53WhateverItIsGiven) {
    Outputs o;
    EXPECT_EQ(DNReleaseCookie(o.cookie), mgNotSupported);
    EXPECT_EQ(InitZbVarToDNTypeAndGetContents(&o.ints[0], &o.error, o.bytes), mgNotSupported);
    EXPECT_EQ(DNGetClassInstanceFromCookie(o.cookie, &o.ints[0]), mgNotSupported);
    EXPECT_EQ(EventCallbackVICall(), mgNotSupported);
    EXPECT_EQ(DNAllocCookieForObject(&o.ints[0], &o.cookie), mgNotSupported);
    o.Expect();
}

TEST(DotNetEntryPointsTest, TheSlotsHoldTheirRoutinesOnceInstalled) {
    // The slots are read back only after this call, which has to succeed for the rows to mean
    // anything.
    ASSERT_EQ(InstallDotNetGenCallbacks(), mgNoErr);
    struct Row {
        int32_t slot;
        // An integer rather than a function pointer, because the routines have different
        // signatures and could not share one column.
        uintptr_t routine;
    } const rows[] = {
        {768, reinterpret_cast<uintptr_t>(&DotNetPropPushArgFunc)},
        {769, reinterpret_cast<uintptr_t>(&DotNetPropPopArgFunc)},
        {770, reinterpret_cast<uintptr_t>(&DotNetPropSetGet)},
        {771, reinterpret_cast<uintptr_t>(&DotNetReleaseInstance)},
        {772, reinterpret_cast<uintptr_t>(&DotNetInvokePopArgFunc)},
        {773, reinterpret_cast<uintptr_t>(&DotNetInvokePushArgFunc)},
        {774, reinterpret_cast<uintptr_t>(&DotNetInvokeMethod)},
        {775, reinterpret_cast<uintptr_t>(&DotNetInvokeConstructor)},
        {776, 0},  // the table's routine for slots without one
        {777, 0},
        {778, reinterpret_cast<uintptr_t>(&DotNetDownCast)},
        {779, reinterpret_cast<uintptr_t>(&DotNetSetErrorIOClust)},
    };
    for (Row const& r : rows)
        EXPECT_EQ(GenCallbackSlotRoutine(r.slot), r.routine) << r.slot;
}

TEST(DotNetEntryPointsTest, ThereIsNoRuntime) {
    EXPECT_FALSE(IsDotNetAvailable());
    // Having no runtime is not an error for this query: it succeeds and reports zeros. The record
    // is first filled with 0x7F bytes, so the zeros must have been written by the call.
    DotNetRuntimeInfo info;
    std::memset(&info, 0x7F, sizeof info);
    EXPECT_EQ(GetDotNetRuntimeInfo(&info), mgNoErr);
    for (int32_t w : info.words)
        EXPECT_EQ(w, 0);
    EXPECT_EQ(GetDotNetRuntimeInfo(nullptr), mgArgErr);
    struct Case {
        DotNetRuntimeQuery query;
        int32_t first;
        int32_t second;
    } const cases[] = {{DotNetRuntimeQuery::kFirst, 11506, 12}, {DotNetRuntimeQuery::kSecond, 18302, 1}};
    for (Case const& c : cases) {
        // Both start at 0, a value no row expects, so a query that wrote nothing would fail the
        // checks.
        int32_t first = 0;
        int32_t second = 0;
        EXPECT_EQ(QueryDotNetRuntime(c.query, &first, &second), mgNoErr);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        // Both outputs are required; leaving out either one is refused.
        EXPECT_EQ(QueryDotNetRuntime(c.query, nullptr, &second), mgArgErr);
        EXPECT_EQ(QueryDotNetRuntime(c.query, &first, nullptr), mgArgErr);
    }
}

// Stands in for the run-time primitives' setter and name reader.
struct ErrorClusterDouble {
    // The services are plain function pointers without a context argument, so the double records
    // into statics. They outlive a test: SetUp resets only calls and listRead, and the others keep
    // the values of the last call.
    static inline int calls = 0;
    static inline std::string source;
    // Tells a null source from an empty text, since source is "" in both cases.
    static inline bool hadSource = false;
    static inline int32_t kind = 0;
    static inline int32_t status = 0;
    static inline int32_t code = 0;
    static inline DSHeader* ds = nullptr;
    static inline int32_t listRead = 0;

    // The answer 7 lets the tests see that DotNetSetErrorIOClust hands back the setter's own
    // result.
    static MgErr Set(ErrorIOClust*, int32_t s, int32_t c, int32_t k, void const* src, DSHeader* d) {
        ++calls;
        status = s;
        code = c;
        kind = k;
        ds = d;
        hadSource = src != nullptr;
        // Copied, so a test can read the text after the call whatever happens to the caller's
        // buffer. Reading it as a C string relies on the kind being kErrorSourceCStr, which the
        // first test checks.
        source = src ? static_cast<char const*>(src) : "";
        return 7;
    }
    static MgErr GetName(int32_t listId, int32_t index, PStr buffer, int32_t which) {
        // Recorded before the arguments are checked, so that a failed read is seen too.
        listRead = listId;
        if (listId != 11000 || index != 1 || which != 1)
            return 15;
        // The name is delivered as a Pascal string, yet the setter must receive it as a C string;
        // the conversion is up to DotNetSetErrorIOClust.
        CToPStr("Invoke Node", buffer);
        return mgNoErr;
    }
};

class DotNetErrorClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        SetDotNetErrorClusterServices({ErrorClusterDouble::Set, ErrorClusterDouble::GetName});
        ErrorClusterDouble::calls = 0;
        ErrorClusterDouble::listRead = 0;
    }
    void TearDown() override {
        // The services are shared by the whole process, so the doubles are taken out again for the
        // tests that follow.
        SetDotNetErrorClusterServices({nullptr, nullptr});
        DSDisposeHandle(reinterpret_cast<UHandle>(m_cluster.source));
    }

    ErrorIOClust m_cluster{0, 0, nullptr};
    // Only a marker to compare against; the double stores the pointer without reading through it.
    DSHeader* const m_ds = reinterpret_cast<DSHeader*>(&m_cluster);
};

TEST_F(DotNetErrorClusterTest, AClusterNamingASourceKeepsIt) {
    // 9 is the length of "Open File" without a terminator. The setter reads a C string, so the
    // text has to be terminated on the way there.
    ASSERT_EQ(LStrFromPtr(&m_cluster.source, 9, "Open File"), mgNoErr);
    EXPECT_EQ(DotNetSetErrorIOClust(&m_cluster, 1, 1172, 11000, m_ds), 7);
    EXPECT_EQ(ErrorClusterDouble::calls, 1);
    EXPECT_EQ(ErrorClusterDouble::source, "Open File");
    EXPECT_EQ(ErrorClusterDouble::kind, kErrorSourceCStr);
    EXPECT_EQ(ErrorClusterDouble::status, 1);
    EXPECT_EQ(ErrorClusterDouble::code, 1172);
    EXPECT_EQ(ErrorClusterDouble::ds, m_ds);
    EXPECT_EQ(ErrorClusterDouble::listRead, 0);  // no name read
}

TEST_F(DotNetErrorClusterTest, AClusterWithoutASourceTakesString1OfTheList) {
    struct Case {
        char const* name;
        bool emptyHandle;
        int32_t list;
        bool named;
    } const cases[] = {
        {"no source handle", false, 11000, true},
        {"an empty source", true, 11000, true},
        {"a list that cannot be read", false, 11001, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A cleared handle with room for the count alone is a string of length zero, which must be
        // treated like a missing handle.
        if (c.emptyHandle)
            m_cluster.source = reinterpret_cast<LStrHandle>(DSNewHClr(sizeof(int32_t)));
        EXPECT_EQ(DotNetSetErrorIOClust(&m_cluster, 0, 56, c.list, nullptr), 7);
        EXPECT_EQ(ErrorClusterDouble::listRead, c.list);
        // When the list cannot be read the setter is still called, as the 7 above shows, but with
        // a null source.
        EXPECT_EQ(ErrorClusterDouble::hadSource, c.named);
        EXPECT_EQ(ErrorClusterDouble::source, c.named ? "Invoke Node" : "");
        DSDisposeHandle(reinterpret_cast<UHandle>(m_cluster.source));
        // Back to null, so that the next row starts without a source and TearDown does not dispose
        // of the same handle twice.
        m_cluster.source = nullptr;
    }
    EXPECT_EQ(DotNetSetErrorIOClust(nullptr, 1, 2, 11000, nullptr), 7);  // the setter reports a null cluster
    // The name is looked up for a null cluster as well, because there is no source to keep.
    EXPECT_EQ(ErrorClusterDouble::source, "Invoke Node");
}

TEST_F(DotNetErrorClusterTest, WithoutTheRunTimePrimitivesTheClusterIsNotFilled) {
    // Undoes what SetUp installed. With no setter to call, the function answers mgNotSupported
    // itself.
    SetDotNetErrorClusterServices({nullptr, nullptr});
    EXPECT_EQ(DotNetSetErrorIOClust(&m_cluster, 1, 2, 11000, nullptr), mgNotSupported);
    EXPECT_EQ(ErrorClusterDouble::calls, 0);
}

}  // namespace ZB_FILE_LOCAL
