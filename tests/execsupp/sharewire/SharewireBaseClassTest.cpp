// The connection base class over the fake library: the binding and its
// order, the version switch of the buffer limits, the forwarders and their
// slots, the identity interface and the reference counts, and a missing
// library or entry point.
#include <gtest/gtest.h>

#include "SharewireTestSupport.h"
#include "editor/appres/ZBClassInstance.h"
#include "execsupp/sharewire/SharewireBaseClass.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Adds nothing to SharewireTest but a suite name; the tests run with the library that the base
// fixture chooses by default.
class SharewireBaseClassTest : public SharewireTest {};

TEST_F(SharewireBaseClassTest, TheLibraryMakesTheConnectionAndGetsTheClassCreator) {
    auto* object = new SharewireBaseClass;
    EXPECT_EQ(object->LoadResult(), mgNoErr);
    EXPECT_EQ(object->LibraryError(), mgNoErr);
    EXPECT_NE(LastConnection(), nullptr);
    // The class creator that the fake received must be the editor's own function, and it must have
    // been handed over once.
    EXPECT_EQ(Fake<FakeSWCreatorProc>("FakeSWCreator")(), &CreateZBClassInstance);
    EXPECT_EQ(Count(kFakeSWCreatorSets), 1);
    // The last release also gives up the connection: the fake's count of live objects returns to
    // the figure taken at the start of the test.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(Count(kFakeSWLiveObjects), m_liveAtStart);
}

TEST_F(SharewireBaseClassTest, VersionsAbove419AcceptBufferLimits) {
    auto const setVersion = Fake<FakeSWSetVersionProc>("FakeSWSetVersion");
    // The two versions on either side of the switch: 419 is still without buffer limits, 420 is
    // the first with them.
    for (int32_t version : {419, 420}) {
        // Set before the object is made, so the version is in force whenever the object asks for
        // it.
        setVersion(version);
        auto* object = new SharewireBaseClass;
        EXPECT_EQ(object->BufferSizesSupported(), version > 419) << version;
        // The counter runs on through both rounds, so each round compares with its own starting
        // figure.
        int32_t const before = Count(kFakeSWLimitCalls);
        EXPECT_EQ(object->SetBufferLimits(1000, 4), S_OK);
        // With 419 the call answers S_OK but never reaches the library, a difference of 0; with
        // 420 the difference is 1. A caller cannot tell the two apart by the result.
        EXPECT_EQ(Count(kFakeSWLimitCalls) - before, version > 419 ? 1 : 0) << version;
        object->Release();
    }
}

// Each forwarder lands in the connection's operation of the same role, and
// the interface's slots are where the library expects them.
TEST_F(SharewireBaseClassTest, ForwardersReachTheirSlots) {
    auto* object = new SharewireBaseClass;
    ISWConnection* connection = LastConnection();
    auto const lastSlot = Fake<FakeSWLastSlotProc>("FakeSWLastSlot");
    StringQLStr text("sw://host/item");
    IFlexData* value = NewValue(1, 4);
    IFlexData* target = nullptr;
    void* context = nullptr;
    YKSWStatus status{};
    HRESULT error = 0;
    // All rows share one signature that carries every argument a forwarder may need. Lambdas
    // without captures convert to this plain function pointer, so the rows fit in an array.
    struct Call {
        int32_t slot;
        HRESULT (*call)(SharewireBaseClass*, StringQLStr*, IFlexData*, IFlexData**, void**, YKSWStatus*, HRESULT*);
    } const calls[] = {
        {3, [](SharewireBaseClass* o, StringQLStr*, IFlexData*, IFlexData**, void**, YKSWStatus*, HRESULT*) {
             return o->SetCallback(nullptr, o);
         }},
        {4, [](SharewireBaseClass* o, StringQLStr* t, IFlexData*, IFlexData**, void**, YKSWStatus*, HRESULT*) {
             return o->ConnectTo(t, kSWRead, 0);
         }},
        {6, [](SharewireBaseClass* o, StringQLStr*, IFlexData*, IFlexData**, void**, YKSWStatus*, HRESULT*) {
             return o->Update(kSWRead);
         }},
        {7, [](SharewireBaseClass* o, StringQLStr*, IFlexData*, IFlexData** t, void**, YKSWStatus*, HRESULT*) {
             return o->GetFDTarget(t);
         }},
        {8, [](SharewireBaseClass* o, StringQLStr*, IFlexData* v, IFlexData**, void**, YKSWStatus*, HRESULT*) {
             return o->SetFDTarget(v);
         }},
        {9, [](SharewireBaseClass* o, StringQLStr*, IFlexData* v, IFlexData**, void**, YKSWStatus*, HRESULT*) {
             return o->SetFlexData(v);
         }},
        {10, [](SharewireBaseClass* o, StringQLStr*, IFlexData* v, IFlexData**, void**, YKSWStatus*, HRESULT*) {
             return o->GetFlexData(v);
         }},
        {11, [](SharewireBaseClass* o, StringQLStr* t, IFlexData*, IFlexData**, void**, YKSWStatus*, HRESULT*) {
             return o->GetLastMessage(t);
         }},
        {11, [](SharewireBaseClass* o, StringQLStr* t, IFlexData*, IFlexData**, void** c, YKSWStatus* s, HRESULT* e) {
             // Shares slot 11 with GetLastMessage: both forwarders end in the same operation of
             // the connection, and this one also hands back the context, the status and the error.
             return o->GetLastStatus(c, s, e, t);
         }},
        {14, [](SharewireBaseClass* o, StringQLStr* t, IFlexData*, IFlexData**, void**, YKSWStatus*, HRESULT*) {
             return o->GetActualURL(t);
         }},
        {15, [](SharewireBaseClass* o, StringQLStr*, IFlexData*, IFlexData**, void**, YKSWStatus*, HRESULT*) {
             // This forwarder answers a number, not an HRESULT. The fake returns the slot's own
             // number, here 15, which the row turns into S_OK for the common check below.
             return o->GetDataUpdated() == 15 ? S_OK : E_FAIL;
         }},
        {16, [](SharewireBaseClass* o, StringQLStr*, IFlexData*, IFlexData**, void**, YKSWStatus*, HRESULT*) {
             return o->GetStatusUpdated() == 16 ? S_OK : E_FAIL;
         }},
        {31, [](SharewireBaseClass* o, StringQLStr*, IFlexData*, IFlexData**, void**, YKSWStatus*, HRESULT*) {
             // Reaches slot 31 only while the fake reports a version above 419; below that the
             // forwarder would answer S_OK without a call and the slot check would fail.
             return o->SetBufferLimits(100, 2);
         }},
    };
    // The rows run in order on one object, so ConnectTo has already been called when the status is
    // read.
    for (Call const& c : calls) {
        EXPECT_EQ(c.call(object, &text, value, &target, &context, &status, &error), S_OK) << c.slot;
        EXPECT_EQ(lastSlot(connection), c.slot);
    }
    // Only the GetLastStatus row passes this variable on, so the value comes from that call.
    EXPECT_EQ(status, kSWStatusConnecting);
    // Disconnect: slot 5, then the callback goes (slot 3).
    EXPECT_EQ(object->Disconnect(), S_OK);
    EXPECT_EQ(lastSlot(connection), 3);
    // The fake remembers just the last slot, and slot 3 has replaced slot 5 there; the counter
    // shows that the disconnect took place.
    EXPECT_EQ(Count(kFakeSWDisconnects), 1);
    // The interface's own slots, called through the table by number.
    void** const table = *reinterpret_cast<void***>(connection);
    using NoArgs = HRESULT (*)(ISWConnection*);
    using Limits = HRESULT (*)(ISWConnection*, int32_t, int32_t);
    // These operations take nothing but the object, passed here as an explicit first argument.
    // Slots 17 and 30 have no row above, so this loop is the only check of their place in the
    // table.
    for (int32_t slot : {5, 15, 16, 17, 30}) {
        reinterpret_cast<NoArgs>(table[slot])(connection);
        EXPECT_EQ(lastSlot(connection), slot);
    }
    // Called through its own type because it takes two numbers; through NoArgs they would be left
    // undefined.
    reinterpret_cast<Limits>(table[31])(connection, 1, 1);
    EXPECT_EQ(lastSlot(connection), 31);
    value->Release();
    object->Release();
}

TEST_F(SharewireBaseClassTest, OnlyTheIdentityInterfaceIsAnswered) {
    auto* object = new SharewireBaseClass;
    void* out = nullptr;
    EXPECT_EQ(object->QueryInterface(kSWIdentityIID, &out), S_OK);
    // Compared after a cast to ISWUnknown, since the address of a base part may differ from that
    // of the whole object.
    EXPECT_EQ(out, static_cast<ISWUnknown*>(object));
    // The answer holds a reference.
    EXPECT_EQ(object->Release(), 1u);
    GUID other = kSWIdentityIID;
    // A difference in the last byte alone is enough for a refusal, and the refusal must also clear
    // the pointer left in out by the first query.
    other.Data4[7] = 0x47;
    EXPECT_EQ(object->QueryInterface(other, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    // The third word in the other byte order is another interface.
    GUID swapped = kSWIdentityIID;
    swapped.Data4[0] = 0;
    swapped.Data4[3] = 0xC0;
    EXPECT_EQ(object->QueryInterface(swapped, &out), E_FAIL);
    EXPECT_EQ(object->QueryInterface(kSWIdentityIID, nullptr), kSWInvalidArg);
    // The count goes from 1 to 2, which shows that the three refused queries before it added no
    // reference.
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->Release(), 0u);
}

TEST_F(SharewireBaseClassTest, TheBaseCallbacksAnswerZero) {
    auto* object = new SharewireBaseClass;
    IFlexData* value = NewValue(1, 4);
    // Built before the callbacks run, so that their report text is caught.
    CapturedReports reports;
    EXPECT_EQ(object->OnDataUpdated(reinterpret_cast<void*>(0x10), value), S_OK);
    EXPECT_TRUE(reports.contains("] TopType[2a]\n"));
    EXPECT_TRUE(reports.contains("OnDataUpdated["));
    EXPECT_EQ(object->OnStatusUpdated(nullptr, kSWStatusActive, 0, nullptr), S_OK);
    // Unlike the two callbacks above, this one answers kSWInvalidArg when it is given null
    // pointers.
    EXPECT_EQ(object->GetUserSession(nullptr, nullptr, nullptr), kSWInvalidArg);
    value->Release();
    object->Release();
}

TEST_F(SharewireBaseClassTest, TheLibraryHearsOfTheShutdownOnce) {
    SharewireBaseClass* object = new SharewireBaseClass;
    object->Release();
    // Called twice on purpose: the second call must not reach the library again, so the fake
    // counts one termination.
    SharewireTerminateLibrary();
    SharewireTerminateLibrary();
    EXPECT_EQ(Count(kFakeSWTerminations), 1);
}

// Chooses the partial fake through FakeLibrary. It can still be asked for its counters, but the
// binding fails for want of an entry point.
class MissingEntryPointTest : public SharewireTest {
protected:
    char const* FakeLibrary() const override { return ZB_FAKE_SHAREWIRE_PARTIAL; }
};

TEST_F(MissingEntryPointTest, ForwardersAnswerNoLibraryAndOpensFailWith1143) {
    auto* object = new SharewireBaseClass;
    EXPECT_NE(object->LoadResult(), mgNoErr);
    // LoadResult is only known to be an error, while LibraryError is the exact code that an open
    // reports.
    EXPECT_EQ(object->LibraryError(), 1143);
    EXPECT_EQ(LastConnection(), nullptr);
    StringQLStr text;
    EXPECT_EQ(object->ConnectTo(&text, kSWRead, 0), kSWNoLibrary);
    EXPECT_EQ(object->Disconnect(), kSWNoLibrary);
    // The null value does not matter, because the missing library is answered first.
    EXPECT_EQ(object->SetFlexData(nullptr), kSWNoLibrary);
    EXPECT_EQ(object->GetLastMessage(&text), kSWNoLibrary);
    EXPECT_EQ(object->GetDataUpdated(), kSWNoLibrary);
    EXPECT_EQ(object->SetBufferLimits(1, 1), kSWNoLibrary);
    // Confirms that the refused ConnectTo did not slip through to the fake.
    EXPECT_EQ(Count(kFakeSWConnects), 0);
    object->Release();
}

// A null name means that there is no library to load at all. The object can still be made and
// released, and it reports the same 1143 as with a partial library.
class NoLibraryTest : public SharewireTest {
protected:
    char const* FakeLibrary() const override { return nullptr; }
};

TEST_F(NoLibraryTest, WithoutTheLibraryEveryOperationFails) {
    auto* object = new SharewireBaseClass;
    EXPECT_NE(object->LoadResult(), mgNoErr);
    EXPECT_EQ(object->LibraryError(), 1143);
    EXPECT_EQ(object->Update(kSWRead), kSWNoLibrary);
    object->Release();
}

}  // namespace ZB_FILE_LOCAL
