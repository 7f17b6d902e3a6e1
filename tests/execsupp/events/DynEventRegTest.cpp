// Dynamic event registration: the record and its refnum, the walk over
// refnums, arrays and clusters of them, re-registration and the checks of
// VI and application references.
#include "execsupp/events/DynEventReg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/core/ArraySizing.h"
#include "exec/entry/EntryPointRefs.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/support/CleanupTestSupport.h"
#include "execsupp/events/DynEventRegInfo.h"
#include "execsupp/events/EventOracle.h"
#include "execsupp/events/EventRefnumJars.h"
#include "execsupp/events/EventTestSupport.h"
#include "manager/text/StringLStr.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "support/CapturedReports.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using namespace events_test;

// Entries of the registering VI's map.
constexpr int32_t kRefnumEntry = 1, kArrayEntry = 2, kArray2DEntry = 3, kClusterEntry = 4, kIntEntry = 5;

TDR RefnumType() {
    return TDRUserEventRefnum();
}

// Element 0 is a lone refnum and element 1 a one-dimensional array of refnums.
// TheWalkRegistersEveryRefnumOfTheValue writes its data by these positions, so the order matters.
TDR ClusterType() {
    TDWCluster w;
    EXPECT_EQ(w.AppendEltTD(RefnumType()), mgNoErr);
    EXPECT_EQ(w.AppendEltTD(TDRArray(1, RefnumType())), mgNoErr);
    return TDRCluster(w);
}

// A VI whose reference is 77 and a VI reference opened for no VI (99).
std::unique_ptr<VirtualInstrument> gVI;
// Written by the openVIRef function that SetUp installs: the options of the latest open and the
// number of opens. They stand at namespace scope because that function captures nothing. SetUp
// zeroes both, so the counts are those of one test.
uint32_t gOpenOptions = 0;
int gOpens = 0;

// A typical test fills the entries of a record from NewReg, calls DynEventRegister with 1 to
// register or 0 to unregister them, and asks the oracle what it now knows. Arrays and
// registrations made through the helpers are remembered and released in TearDown.
class DynEventRegTest : public CleanupTableTest {
protected:
    void SetUp() override {
        CleanupTableTest::SetUp();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(gEventOracle.Init(), mgNoErr);
        ASSERT_EQ(InitEventRefnumJars(), mgNoErr);
        // The order has to match kRefnumEntry to kIntEntry. The entries count from 1, which leaves
        // index 0 to mean a value without a type.
        m_map = MapOf({{RefnumType(), 0},
                       {TDRArray(1, RefnumType()), 0},
                       {TDRArray(2, RefnumType()), 0},
                       {ClusterType(), 0},
                       {TDRInt32(), 0}});
        m_refs = GetEntryPointRefServices();
        gVI = NewTestVI(reinterpret_cast<unsigned char const*>("\x02VI"));
        gOpenOptions = 0;
        gOpens = 0;
        EntryPointRefServices& s = GetEntryPointRefServices();
        // Only 77 resolves. Another reference, such as 78, gets null, which registration reports
        // as kDynRegNoVIErr.
        s.resolveVIRef = [](uint32_t ref) { return ref == 77 ? gVI.get() : nullptr; };
        s.openVIRef = [](VirtualInstrument*, uint32_t options, uint32_t* ref) {
            gOpenOptions = options;
            ++gOpens;
            *ref = 99;
            return MgErr{mgNoErr};
        };
    }
    void TearDown() override {
        for (DSHandle h : m_arrays)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        // Registrations go before the jars and the oracle, which hold their refnums and queues.
        // The result is ignored because a refnum listed here may be freed already, as the first
        // one is once AllocationKeepsAMatchingRecordAndRemakesForAnOwner has remade it.
        for (MagicCookie_t r : m_regs)
            DynEventFreeRegInfo(nullptr, r, 1, 0);
        // A test may have set the address of a plain int as the panel heap, so it is taken away
        // before the VI is destroyed.
        gVI->SetPanelHeap(nullptr);
        gVI.reset();
        GetEntryPointRefServices() = m_refs;
        DisposeEventRefnumJars();
        gEventOracle.Uninit();
        // Counted only after the registrations and the oracle are gone, because a test may end
        // with events still queued.
        EXPECT_EQ(gLiveEvents.load(), 0);
        CleanupTableTest::TearDown();
    }

    // A registration of count entries, each for user events of the type map.
    UHandle NewReg(int32_t count, MagicCookie_t* refnum = nullptr) {
        MagicCookie_t r = 0;
        UHandle const info = DynEventAllocRegInfo(count, 0, &r);
        EXPECT_NE(info, nullptr);
        m_regs.push_back(r);
        if (refnum)
            *refnum = r;
        for (int32_t i = 0; info && i < count; ++i) {
            DynEventRegEntry& e = DynRegEntries(info)[i];
            e.type = kUserEventType;
            e.source = kUserEventSource;
            e.typeMap = m_map.get();
            // Minus one marks an entry without a parameter. The value's type index is left as
            // allocated, and the tests that store a bare refnum in the value rely on it being 0.
            e.paramTypeIndex = -1;
        }
        return info;
    }
    DSHandle Array(std::vector<uint32_t> const& refs) {
        DSHandle h = nullptr;
        // The handle starts null and is sized for the list. For an empty list the copy below is
        // skipped, so the handle is not dereferenced.
        EXPECT_EQ(SetArraySizeAndDim(RefnumType(), &h, static_cast<int32_t>(refs.size())), mgNoErr);
        if (!refs.empty())
            std::memcpy(*h + ArrayHeaderSize(RefnumType(), 1), refs.data(), refs.size() * sizeof(uint32_t));
        m_arrays.push_back(h);
        return h;
    }
    // A 1 x 1 array of the refnum.
    DSHandle Array2D(uint32_t ref) {
        // The two dimension sizes stand at the start and the one element follows the whole header,
        // whose size is asked for rather than assumed.
        int32_t const header = ArrayHeaderSize(RefnumType(), 2);
        auto const h = reinterpret_cast<DSHandle>(DSNewHClr(static_cast<uint32_t>(header) + sizeof ref));
        int32_t const dims[2] = {1, 1};
        std::memcpy(*h, dims, sizeof dims);
        std::memcpy(*h + header, &ref, sizeof ref);
        m_arrays.push_back(h);
        return h;
    }
    static bool Registered(uint32_t ref, uint32_t source = kUserEventSource, uint32_t type = kUserEventType,
                           uint32_t flags = 0) {
        return gEventOracle.IsEventRegistered(0, source, type, flags, &ref);
    }

    // The entries keep raw pointers to this map, so it has to outlive the registrations. TearDown
    // frees those while the member is still alive.
    std::unique_ptr<DSTM> m_map;
    EntryPointRefServices m_refs;
    std::vector<DSHandle> m_arrays;
    std::vector<MagicCookie_t> m_regs;
};

TEST_F(DynEventRegTest, TheWalkRegistersEveryRefnumOfTheValue) {
    uint32_t single = 11;
    // For an array, the entry's value is the address of the variable that holds the handle, not
    // the handle itself, so these variables must live until the record has been registered.
    DSHandle three = Array({21, 22, 23});
    DSHandle flat2D = Array2D(24);
    TDRCluster const cluster(ClusterType().GetTDImpPtr());
    std::vector<uint8_t> both(static_cast<std::size_t>(ClusterType().DataSizeCore(0)), 0);
    uint32_t const first = 31;
    DSHandle const rest = Array({32, 33});
    // The cluster is laid out by hand: the refnum 31 at the offset of element 0 and the handle of
    // {32, 33} at that of element 1. The handle stays owned by m_arrays; the bytes only carry a
    // copy of the pointer.
    std::memcpy(both.data() + cluster.GetEltOffset(0, 0), &first, sizeof first);
    std::memcpy(both.data() + cluster.GetEltOffset(1, 0), &rest, sizeof rest);
    int32_t number = 5;
    struct Case {
        char const* what;
        int32_t typeIndex;
        void* value;
        uint32_t options;
        MgErr result, unregistering;
        std::vector<uint32_t> registered;
        char const* report;
    } const cases[] = {
        {"a refnum", kRefnumEntry, &single, 0, mgNoErr, mgNoErr, {11}, nullptr},
        {"three refnums under one key", kArrayEntry, &three, 0, mgNoErr, mgNoErr, {21, 22, 23}, nullptr},
        {"a 2-D array", kArray2DEntry, &flat2D, 0, mgArgErr, mgArgErr, {}, "bad event reg array dims"},
        {"a cluster of a refnum and an array", kClusterEntry, both.data(), 0, mgNoErr, mgNoErr, {31, 32, 33}, nullptr},
        {"no type: the word is the refnum", 0, reinterpret_cast<void*>(uintptr_t{41}), 0, mgNoErr, mgNoErr, {41}, nullptr},
        {"a number", kIntEntry, &number, 0, mgArgErr, mgArgErr, {}, "bad event reginfo"},
        {"bit 1 without a callback VI", kRefnumEntry, &single, kDynRegOptionNeedsCallback, kDynRegNoVIErr, mgNoErr, {},
         nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        UHandle const info = NewReg(1);
        DynEventRegEntry& e = DynRegEntries(info)[0];
        e.valueTypeIndex = c.typeIndex;
        e.value = c.value;
        e.options = c.options;
        CapturedReports reports;
        EXPECT_EQ(DynEventRegister(nullptr, info, 1), c.result);
        if (c.report) {
            EXPECT_TRUE(reports.contains(c.report));
        }
        for (uint32_t ref : c.registered)
            EXPECT_TRUE(Registered(ref)) << ref;
        // One event is posted for each refnum the case registers and one for 999, which no case
        // registers. The array case therefore posts four events and must find three in the queue,
        // and a refused case posts one and must find none.
        int32_t const queue = DynRegHeader(info)->queue;
        for (uint32_t ref : c.registered)
            gEventOracle.DispatchEvent(NewCountedEvent(kUserEventSource, kUserEventType, ref, 1), 0);
        gEventOracle.DispatchEvent(NewCountedEvent(kUserEventSource, kUserEventType, 999, 1), 0);
        EXPECT_EQ(gEventOracle.QueueLength(queue), static_cast<int32_t>(c.registered.size()))
            << "each registered refnum's event reaches the queue, another refnum's does not";
        // Index 0 is left out because there the value is the refnum itself, with nothing behind it
        // to copy.
        if (c.typeIndex > 0 && c.result == mgNoErr) {
            EXPECT_NE(e.value, c.value) << "the value is the registration's own copy";
        }
        EXPECT_EQ(DynEventRegister(nullptr, info, 0), c.unregistering);
        for (uint32_t ref : c.registered)
            EXPECT_FALSE(Registered(ref)) << ref;
        // Freed inside the loop, so that the next case starts without this one's queue. NewReg put
        // the refnum last in the list, and popping it keeps TearDown from freeing it again.
        EXPECT_EQ(DynEventFreeRegInfo(nullptr, m_regs.back(), 1, 0), mgNoErr);
        m_regs.pop_back();
    }
}

TEST_F(DynEventRegTest, ReRegisteringMovesTheRegistrationAndTheSameValuesChangeNothing) {
    UHandle const info = NewReg(1);
    DynEventRegEntry& e = DynRegEntries(info)[0];
    e.valueTypeIndex = kArrayEntry;
    DSHandle first = Array({21, 22});
    e.value = &first;
    ASSERT_EQ(DynEventRegister(nullptr, info, 1), mgNoErr);
    // The registering code hands the registered value back as the previous.
    DSHandle same = Array({21, 22});
    // The value now points to the registration's own copy. It has to move to the previous slot
    // before the value is overwritten, or the pointer would be lost. The call then takes the
    // previous value over and leaves null there.
    e.previous = e.value;
    e.value = &same;
    ASSERT_EQ(DynEventRegister(nullptr, info, 1), mgNoErr);
    EXPECT_EQ(e.previous, nullptr);
    int32_t const queue = DynRegHeader(info)->queue;
    gEventOracle.DispatchEvent(NewCountedEvent(kUserEventSource, kUserEventType, 21, 1), 0);
    EXPECT_EQ(gEventOracle.QueueLength(queue), 1) << "one registration per refnum";

    // Going from {21, 22} to {22, 24} drops 21, adds 24 and keeps 22, which stands in both.
    DSHandle moved = Array({22, 24});
    e.previous = e.value;
    e.value = &moved;
    ASSERT_EQ(DynEventRegister(nullptr, info, 1), mgNoErr);
    EXPECT_FALSE(Registered(21));
    EXPECT_TRUE(Registered(22));
    EXPECT_TRUE(Registered(24));
}

TEST_F(DynEventRegTest, AllocationKeepsAMatchingRecordAndRemakesForAnOwner) {
    // Without a place for the refnum no record is made.
    EXPECT_EQ(DynEventAllocRegInfo(1, 0, nullptr), nullptr);
    MagicCookie_t refnum = 0;
    UHandle const info = NewReg(2, &refnum);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(IsDynEventRegRefnum(refnum));
    EXPECT_EQ(DynRegHeader(info)->count, 2);
    EXPECT_GT(DynRegHeader(info)->queue, 0);
    MagicCookie_t again = refnum;
    // The refnum is an input too: a live one with the same entry count gives back the same record.
    // Asking for 3 entries where the record has 2 gives null and leaves both record and refnum as
    // they were.
    EXPECT_EQ(DynEventAllocRegInfo(2, 0, &again), info);
    EXPECT_EQ(again, refnum);
    EXPECT_EQ(DynEventAllocRegInfo(3, 0, &again), nullptr) << "another entry count";
    EXPECT_EQ(again, refnum);

    MagicCookie_t remade = refnum;
    // A nonzero owner forces a new record even though the count matches. The old refnum dies in
    // the call, so info must not be used from here on.
    UHandle const fresh = DynEventAllocRegInfo(2, 7, &remade);
    ASSERT_NE(fresh, nullptr);
    m_regs.push_back(remade);
    EXPECT_NE(remade, refnum);
    EXPECT_FALSE(IsDynEventRegRefnum(refnum)) << "the owner's word freed the old one";
    EXPECT_EQ(DynRegHeader(fresh)->owner, 7);

    MagicCookie_t huge = 0;
    // Even at 8 bytes an entry, this count would need over 17 billion bytes, far past a 32-bit
    // size. The refnum has to stay 0 on this failure.
    EXPECT_EQ(DynEventAllocRegInfo(0x7FFFFFFF, 0, &huge), nullptr) << "a count no handle can hold";
    EXPECT_EQ(huge, 0u);

    // A number that names no live registration is treated like 0: a record is made and the number
    // replaced. A count of 0 is allowed and gives a record without entries.
    MagicCookie_t unknown = 12345;
    UHandle const made = DynEventAllocRegInfo(0, 0, &unknown);
    ASSERT_NE(made, nullptr);
    m_regs.push_back(unknown);
    EXPECT_NE(unknown, 12345u);
}

TEST_F(DynEventRegTest, BadRecordsAnswer1055) {
    EXPECT_EQ(DynEventRegister(nullptr, nullptr, 1), kDynRegBadRegErr);
    UHandle const info = NewReg(1);
    int32_t const queue = DynRegHeader(info)->queue;
    // No queue of this number was created here, so the record is refused as a whole. The real
    // number is put back afterwards, both to show that only the queue was at issue and to let
    // TearDown free the record with its own queue.
    DynRegHeader(info)->queue = 4000;
    EXPECT_EQ(DynEventRegister(nullptr, info, 1), kDynRegBadRegErr);
    DynRegHeader(info)->queue = queue;
    EXPECT_EQ(DynEventRegister(nullptr, info, 1), mgNoErr);
}

TEST_F(DynEventRegTest, ACountPastTheHandleWalksOnlyTheEntriesItHolds) {
    UHandle const info = NewReg(1);
    DynRegEntries(info)[0].value = reinterpret_cast<void*>(uintptr_t{11});
    // The header now claims 1000 entries while the handle was sized for one. The walk has to be
    // bounded by the handle's size as well, in both directions, or it would read past the block.
    DynRegHeader(info)->count = 1000;
    EXPECT_EQ(DynEventRegister(nullptr, info, 1), mgNoErr);
    EXPECT_TRUE(Registered(11));
    EXPECT_EQ(DynEventRegister(nullptr, info, 0), mgNoErr);
    EXPECT_FALSE(Registered(11));
}

TEST_F(DynEventRegTest, VIAndApplicationReferencesAreChecked) {
    constexpr uint32_t kEvent = 0x40000005;
    struct Case {
        char const* what;
        uint32_t cls, ref;
        bool panelHeap;
        MgErr registering, unregistering;
        uint32_t registered;  // 0: none
    } const cases[] = {
        {"a VI without a panel heap", kDynRegClassVI, 77, false, kDynRegVIRefErr, mgNoErr, 0},
        {"a VI with a panel heap", kDynRegClassVI, 77, true, mgNotSupported, mgNotSupported, 0},
        {"a reference to no VI", kDynRegClassVI, 78, false, kDynRegNoVIErr, kDynRegNoVIErr, 0},
        {"any VI", kDynRegClassVI, 0xFFFFFFFFu, false, mgNoErr, mgNoErr, 99},
        {"the local application", kDynRegClassApp, 0xFFFFFFFFu, false, mgNoErr, mgNoErr, 0xFFFFFFFFu},
        {"a dead application reference", kDynRegClassApp, 4321, false, kDynRegAppRefErr, kDynRegAppRefErr, 0},
        {"a panel object", kDynRegClassPanelObject, 5, false, mgNotSupported, mgNotSupported, 0},
    };
    int heap = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The heap switches between null and a non-null address, which alone decides between
        // kDynRegVIRefErr and mgNotSupported for reference 77.
        gVI->SetPanelHeap(c.panelHeap ? reinterpret_cast<UHandle>(&heap) : nullptr);
        UHandle const info = NewReg(1);
        DynEventRegEntry& e = DynRegEntries(info)[0];
        e.source = 0;
        e.type = kEvent;
        e.cls = c.cls;
        uint32_t ref = c.ref;
        e.valueTypeIndex = kRefnumEntry;
        e.value = &ref;
        EXPECT_EQ(DynEventRegister(nullptr, info, 1), c.registering);
        // For any VI the registered reference is 99, the one openVIRef returned, and not the
        // 0xFFFFFFFF in the entry. The local application keeps 0xFFFFFFFF.
        if (c.registered) {
            EXPECT_TRUE(Registered(c.registered, 0, kEvent, c.cls));
        }
        EXPECT_EQ(DynEventRegister(nullptr, info, 0), c.unregistering);
        // No reference is named, so a leftover under any reference would show. The records stay
        // alive until TearDown, which means unregistering alone must have removed the event.
        EXPECT_FALSE(gEventOracle.IsEventRegistered(0, 0, kEvent, c.cls, nullptr));
    }
    EXPECT_EQ(gOpenOptions, 0x600u);
    EXPECT_EQ(gOpens, 1) << "only the registration opens a reference";
}

TEST_F(DynEventRegTest, OptionBitZeroIsStoredWithTheQueuedEvents) {
    UHandle const info = NewReg(1);
    DynEventRegEntry& e = DynRegEntries(info)[0];
    e.value = reinterpret_cast<void*>(uintptr_t{11});
    // The stored bit is combined with a further option value, and the bare refnum still has to
    // register.
    e.options = kDynRegOptionStored | 4;
    ASSERT_EQ(DynEventRegister(nullptr, info, 1), mgNoErr);
    EXPECT_TRUE(Registered(11));
}

TEST_F(DynEventRegTest, TheParameterBecomesTheRegistrationsOwnCopy) {
    UHandle const info = NewReg(1);
    DynEventRegEntry& e = DynRegEntries(info)[0];
    int32_t param = 42;
    e.value = reinterpret_cast<void*>(uintptr_t{11});
    // The index picks the parameter's type from the entry's map. Registration resolves it into
    // paramType, replaces paramData with a copy and sets paramCopied, so a later change of the
    // local variable does not reach the entry.
    e.paramTypeIndex = kIntEntry;
    e.paramData = &param;
    ASSERT_EQ(DynEventRegister(nullptr, info, 1), mgNoErr);
    EXPECT_EQ(e.paramCopied, 1);
    ASSERT_NE(e.paramData, &param);
    EXPECT_EQ(*static_cast<int32_t*>(e.paramData), 42);
    EXPECT_TRUE(e.paramType == TDRInt32());
}

TEST_F(DynEventRegTest, WithoutMemoryTheRegistrationStopsWith2AndKeepsTheEntriesBefore) {
    UHandle const info = NewReg(2);
    DynEventRegEntry* const e = DynRegEntries(info);
    e[0].value = reinterpret_cast<void*>(uintptr_t{11});
    // An entry with a type but a null value has nothing to copy and answers mFullErr. Entries are
    // handled in order and not rolled back, so refnum 11 of entry 0 stays registered until the
    // record is freed.
    e[1].valueTypeIndex = kRefnumEntry;
    e[1].value = nullptr;
    EXPECT_EQ(DynEventRegister(nullptr, info, 1), mFullErr) << "a typed entry without its value";
    EXPECT_TRUE(Registered(11));
}

TEST_F(DynEventRegTest, FreeingDestroysTheQueueAndDropsItsEvents) {
    MagicCookie_t refnum = 0;
    UHandle const info = NewReg(1, &refnum);
    DynEventRegEntry& e = DynRegEntries(info)[0];
    e.valueTypeIndex = kArrayEntry;
    DSHandle refs = Array({21});
    e.value = &refs;
    ASSERT_EQ(DynEventRegister(nullptr, info, 1), mgNoErr);
    int32_t const queue = DynRegHeader(info)->queue;
    // An event is left waiting on purpose, so that freeing has something to drop. The queue number
    // was read beforehand, since the header goes with the record; asking for the length of the
    // destroyed queue gives 0.
    gEventOracle.DispatchEvent(NewCountedEvent(kUserEventSource, kUserEventType, 21, 1), 0);
    ASSERT_EQ(gEventOracle.QueueLength(queue), 1);
    EXPECT_EQ(DynEventFreeRegInfo(nullptr, refnum, 1, 0), mgNoErr);
    m_regs.clear();
    EXPECT_FALSE(IsDynEventRegRefnum(refnum));
    EXPECT_FALSE(Registered(21));
    EXPECT_EQ(gEventOracle.QueueLength(queue), 0);
    EXPECT_EQ(gLiveEvents.load(), 0);
    EXPECT_NE(DynEventFreeRegInfo(nullptr, refnum, 1, 0), mgNoErr) << "a refnum freed already";
}

TEST_F(DynEventRegTest, ARunningVIsCleanupFreesItsRegistrations) {
    CleanupDS vi{"R"};
    ExecVIServices const saved = GetExecVIServices();
    // The services are replaced with a function that answers a non-null context, and the saved
    // table is put back at the end.
    GetExecVIServices().viContext = [](VirtualInstrument const*) { return reinterpret_cast<ZBContext*>(&gVI); };
    vi.RunTopLevel();
    MagicCookie_t refnum = 0;
    {
        // The record is allocated while this element runs, which is what ties its cleanup to the
        // VI. The refnum is kept out of m_regs, because the cleanup procedure is expected to free
        // it.
        RunningElement const running(vi.Top());
        ASSERT_NE(DynEventAllocRegInfo(1, 0, &refnum), nullptr);
    }
    EXPECT_EQ(CleanupModeOf(DynEventCleanupProc, refnum), kCleanupOutermostDS);
    RunCleanupProcsForDS(vi.DS());
    EXPECT_FALSE(IsDynEventRegRefnum(refnum));
    GetExecVIServices() = saved;
}

TEST_F(DynEventRegTest, AClosingSessionUndoesTheRegistrationsThatNameIt) {
    LStrHandle name = nullptr;
    LStrHAppendCStr(&name, "session");
    uint32_t closing = 0, other = 0;
    // The kind is made with 21, the same number both entries use as their event source, so that
    // the registrations belong to sessions of this kind.
    TDROMId const id(TDUserDefinedRIDoKind::New(21, "Kind", "Scope"));
    ASSERT_EQ(RefObjAddByName(name, &closing, id, nullptr), mgNoErr);
    ASSERT_EQ(RefObjAddByName(nullptr, &other, id, nullptr), mgNoErr);
    UHandle const info = NewReg(2);
    DynEventRegEntry* const e = DynRegEntries(info);
    uint32_t refs[] = {closing, other};
    for (int i = 0; i < 2; ++i) {
        e[i].source = 21;
        e[i].type = 5;
        e[i].valueTypeIndex = kRefnumEntry;
        e[i].value = &refs[i];
    }
    ASSERT_EQ(DynEventRegister(nullptr, info, 1), mgNoErr);
    ASSERT_TRUE(Registered(closing, 21, 5));
    {
        // The lock spans both finding the index and using it, so the index still names the closing
        // session when its events are unregistered. Only entry 0 loses its value; entry 1 names
        // the other session and keeps its own.
        RefObjLock const lock;
        UnregisterSessionEvents(RefObjFindIndex(closing));
    }
    EXPECT_FALSE(Registered(closing, 21, 5));
    EXPECT_EQ(e[0].value, nullptr) << "the closing session's value is cleared";
    EXPECT_NE(e[1].value, nullptr);
    EXPECT_EQ(RefObjRemove(closing), mgNoErr);
    EXPECT_EQ(RefObjRemove(other), mgNoErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
}

TEST_F(DynEventRegTest, TheGUIDInfoDoesNothing) {
    EXPECT_EQ(DynEventAllocGUIDInfo(), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
