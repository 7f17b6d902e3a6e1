// VI properties beyond the flag rows: words of the VI and its panel record,
// titles, caller and callee lists, the callees' memory, the datalog path,
// the owning application and the answers of their failures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/app/ContextListIter.h"
#include "context/app/ThisApp.h"
#include "editor/base/MainEventServices.h"
#include "editor/shell/DataLogRecords.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZBSubString.h"
#include "platform/HostRootSandbox.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/refs/AppRefs.h"
#include "server/vis/values/PropertyValues.h"
#include "server/vis/vi/VICallProperties.h"
#include "server/vis/vi/VIProperties.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"
#include "vi/FPHeapRecord.h"

namespace ZB_FILE_LOCAL {

// Each test builds VIs with NewVI, takes references through RefTo, and passes numeric selectors to
// VIGetAttribute and VISetAttribute, checking both the returned error and the datum. The data
// argument is the address of a variable, also for handles and paths. The fixture owns the VIs in
// m_vis, so tests hold plain pointers that stay valid until TearDown.
class VIOtherPropertiesTest : public VisTest {
protected:
    // The event services are copied before InstallVIServerServices runs. In the other order the
    // copy could already hold the installed services, and TearDown would put those back.
    void SetUp() override {
        VisTest::SetUp();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        m_savedEvents = GetMainEventServices();
        InstallVIServerServices();
    }
    // References are released first, while their VIs still exist. Then the protection count goes
    // back to 0 and the panel heap and datalog record are taken off, before clearing m_vis
    // destroys the VIs. The base class goes last.
    void TearDown() override {
        for (auto& vi : m_vis) {
            VIReleaseReferencesCore(vi.get());
            vi->PurgeProtection().store(0);
            if (UHandle heap = vi->GetPanelHeap()) {
                // The heap is detached before it is disposed, so the VI never holds a handle to a
                // freed heap.
                vi->SetPanelHeap(nullptr);
                DisposeFPHeap(heap);
            }
            // The static_cast below does no checking, so this test must come first: only a
            // StandardVI has a datalog record to take away.
            if (vi->IsStandardVI())
                if (void* rec = static_cast<StandardVI*>(vi.get())->GetDatalogRec()) {
                    static_cast<StandardVI*>(vi.get())->SetDatalogRec(nullptr);
                    DisposeDataLogRec(static_cast<DataLogRecHandle>(rec));
                }
        }
        m_vis.clear();
        GetMainEventServices() = m_savedEvents;
        VisTest::TearDown();
    }
    VirtualInstrument* NewVI(char const* name, int16_t type = VirtualInstrument::kStandardVI) {
        // Builds a Pascal string, a length byte and then the characters: "a.vi" becomes 4, 'a',
        // '.', 'v', 'i'. The length has to fit in one byte, so names stay below 256 characters.
        std::string p(1, static_cast<char>(std::strlen(name)));
        p += name;
        m_vis.emplace_back(NewVIOfType(
            type, LinkIdentity(reinterpret_cast<unsigned char const*>(p.c_str()), m_chain->context, nullptr,
                               LinkIdentity::kArchiveUnknown)));
        // Holds the count at 1 for the whole test; TearDown sets it to 0 before the VI is
        // destroyed.
        m_vis.back()->PurgeProtection().store(1);
        return m_vis.back().get();
    }
    // Makes a new reference on each call, also for a VI that already has one. A failure is
    // recorded but does not stop the test, and the result may then be null.
    VIRef* RefTo(VirtualInstrument* vi) {
        VIRef* ref = nullptr;
        EXPECT_EQ(NewVIRef(vi, m_chain->context->App().SelfRef(), &ref, 0), mgNoErr);
        return ref;
    }
    VIRef* NewRef() { return RefTo(NewVI("a.vi")); }
    // Links both ends, since the caller's callee list and the callee's caller list are separate.
    // Passing the current size as the index appends, so lists keep the order of the Call lines.
    static void Call(VirtualInstrument* caller, VirtualInstrument* callee) {
        caller->AddCallee(callee, caller->Callees().Size());
        callee->AddCaller(caller, callee->Callers().Size());
    }
    static std::vector<std::string> Strings(LStrArrayHandle a) {
        std::vector<std::string> out;
        // The handle and the block it points to are tested before dimSize is read, so a null array
        // gives an empty vector.
        for (int32_t i = 0; a && *a && i < (*a)->dimSize; ++i)
            out.emplace_back(reinterpret_cast<char const*>((*(*a)->elt[i])->str), (*(*a)->elt[i])->cnt);
        return out;
    }
    // A null handle and an empty string both read as "", so this cannot tell them apart. Using cnt
    // keeps zero bytes inside the text, which the block tests depend on.
    static std::string Text(LStrHandle h) {
        return h && *h ? std::string(reinterpret_cast<char const*>((*h)->str), (*h)->cnt) : std::string();
    }

    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;
    MainEventServices m_savedEvents;
};

// Each row gets a fresh VI and reference, so what one row sets cannot leak into the next.
TEST_F(VIOtherPropertiesTest, WordsOfTheVIAndTheReference) {
    struct Case {
        char const* what;
        uint32_t sel;
        std::function<void(VIRef*)> setUp;
        int32_t expected;
    };
    // For 526 a stored priority reads as one more, 2 as 3 and 0 as 1, while 5 reads as 0. For 559,
    // -1 reads as 7, 5 as 6 and 6 as 0. VI flag 0x20000 overrides both: 6 for 526 and 0 for 559.
    const Case cases[] = {
        {"priority 2", 526, [](VIRef* r) { r->vi->SetPriority(2); }, 3},
        {"priority 0", 526, [](VIRef* r) { r->vi->SetPriority(0); }, 1},
        {"priority 5", 526, [](VIRef* r) { r->vi->SetPriority(5); }, 0},
        {"subroutine", 526, [](VIRef* r) { r->vi->SetVIFlags(0x20000); }, 6},
        {"no system", 559, [](VIRef* r) { r->vi->SetPrefExecSystem(-1); }, 7},
        {"system 5", 559, [](VIRef* r) { r->vi->SetPrefExecSystem(5); }, 6},
        {"system 6", 559, [](VIRef* r) { r->vi->SetPrefExecSystem(6); }, 0},
        {"subroutine system", 559, [](VIRef* r) { r->vi->SetVIFlags(0x20000); }, 0},
        {"state word", 537, [](VIRef* r) { r->vi->SetExecState(0x10000001); }, 0x10000001},
        {"state 0", 557, [](VIRef* r) { r->vi->SetExecState(0x50); }, 0},
        {"state 1", 557, [](VIRef* r) { r->vi->SetExecState(1); }, 1},
        {"state 2", 557, [](VIRef* r) { r->vi->SetExecState(2); }, 2},
        {"state 4", 557, [](VIRef* r) { r->vi->SetExecState(4); }, 3},
        {"state 4 at top level", 557,
         [](VIRef* r) {
             // The same execution state 4 reads as 3 in the row above. With kViroRunning on the
             // reference it reads as 2, so the answer of 557 depends on the reference as well as
             // on the VI.
             r->vi->SetExecState(4);
             r->flags |= kViroRunning;
         },
         2},
        {"no data space", 540, [](VIRef*) {}, 0},
        {"no panel heap", 542, [](VIRef*) {}, 0},
        {"no panel depth", 625, [](VIRef*) {}, 0},
        {"no callees", 541, [](VIRef*) {}, 0},
        {"panel position", 613,
         [](VIRef* r) {
             // Index 0 goes to the upper 16 bits and index 1 to the lower: 0x12 and 0x345 read
             // together as 0x120345.
             r->vi->SetPanelPosition(0, 0x12);
             r->vi->SetPanelPosition(1, 0x345);
         },
         0x120345},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        VIRef* const ref = NewRef();
        c.setUp(ref);
        // No row expects -99, so a get that succeeds without writing its datum is caught.
        int32_t got = -99;
        EXPECT_EQ(VIGetAttribute(ref, c.sel, &got, nullptr), mgNoErr);
        EXPECT_EQ(got, c.expected);
        // Just one row sets this bit. It is taken off again before TearDown releases the
        // references.
        ref->flags &= ~kViroRunning;
    }
}

TEST_F(VIOtherPropertiesTest, AnswersOfTheSets) {
    VIRef* const ref = NewRef();
    struct Case {
        uint32_t sel;
        MgErr set;
    };
    // Pairs of selector and the error a set must give. Being readable does not make a selector
    // settable: 526, 537 and 625 all answer a get above, yet a set is refused with 1043, 1029 and
    // 1028.
    const Case cases[] = {{502, 1043}, {510, 1043}, {511, 1043}, {526, 1043}, {559, 1043}, {537, 1029},
                          {538, 1029}, {540, 1029}, {541, 1029}, {542, 1029}, {544, 1029}, {545, 1029},
                          {546, 1029}, {557, 1029}, {569, 1029}, {576, 1029}, {617, 1029}, {623, 1029},
                          {599, 1028}, {618, 1028}, {625, 1028}, {637, 1028}, {640, 1028}, {641, 1028}};
    for (Case const& c : cases) {
        // Eight zero bytes are wide enough for a Boolean, a 32-bit word or a null handle, so one
        // datum serves all the selectors.
        uint64_t datum = 0;
        EXPECT_EQ(VISetAttribute(ref, c.sel, &datum, nullptr, nullptr), c.set) << c.sel;
    }
    // Checked once after all the refusals: a refused set must not mark the VI as modified.
    EXPECT_EQ(ref->vi->GetModifiedMask(), 0u);
}

TEST_F(VIOtherPropertiesTest, PanelRecordWords) {
    VIRef* const ref = NewRef();
    VirtualInstrument* const vi = ref->vi;
    uint8_t b = 0;
    // These three fail outright without a panel heap, unlike 542 and 625, which succeed with 0 in
    // that case.
    for (uint32_t sel : {510u, 511u, 558u}) {
        EXPECT_EQ(VIGetAttribute(ref, sel, &b, nullptr), kVIPropNoPanelErr) << sel;
    }
    EXPECT_EQ(VISetAttribute(ref, 558, &b, nullptr, nullptr), kVIPropNoPanelErr);
    // From here the VI has a heap, which TearDown detaches and disposes. The test writes the
    // record directly and checks that the gets follow it.
    vi->SetPanelHeap(NewFPHeap(vi));
    FPHeapRecord* const rec = FPHeapRecordOf(vi->GetPanelHeap());
    // Each triple is the display state and the answers of 510 and 511. State 1 is seen by 511
    // alone, state 2 by 510 alone, and state 0 by neither.
    for (auto [state, at510, at511] : {std::tuple{0, 0, 0}, {1, 0, 1}, {2, 1, 0}}) {
        rec->displayState = state;
        EXPECT_EQ(VIGetAttribute(ref, 510, &b, nullptr), mgNoErr);
        EXPECT_EQ(b, at510) << state;
        EXPECT_EQ(VIGetAttribute(ref, 511, &b, nullptr), mgNoErr);
        EXPECT_EQ(b, at511) << state;
    }
    // 558 is the open window: the state word without 0x800000.
    EXPECT_EQ(VIGetAttribute(ref, 558, &b, nullptr), mgNoErr);
    EXPECT_EQ(b, 1);
    // The bit is inverted: writing 0 sets 0x800000 and writing 1 clears it. The whole word is
    // compared, so no other bit may change.
    b = 0;
    EXPECT_EQ(VISetAttribute(ref, 558, &b, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(rec->stateWord, 0x800000u);
    EXPECT_EQ(VIGetAttribute(ref, 558, &b, nullptr), mgNoErr);
    EXPECT_EQ(b, 0);
    b = 1;
    EXPECT_EQ(VISetAttribute(ref, 558, &b, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(rec->stateWord, 0u);
    // 538 reads the word only while 537 has both 0x10000000 and 0x1.
    rec->stateWord = 0x55;
    // Starts at 1, so the 0 expected first must have been written by the get.
    uint32_t word = 1;
    // With 0x1 missing, 538 still succeeds and gives 0 instead of the 0x55 in the record; it does
    // not fail.
    vi->SetExecState(0x10000000);
    EXPECT_EQ(VIGetAttribute(ref, 538, &word, nullptr), mgNoErr);
    EXPECT_EQ(word, 0u);
    vi->SetExecState(0x10000001);
    EXPECT_EQ(VIGetAttribute(ref, 538, &word, nullptr), mgNoErr);
    EXPECT_EQ(word, 0x55u);
    EXPECT_EQ(VIGetAttribute(ref, 542, &word, nullptr), mgNoErr);
    // 542 is the size in bytes of the panel heap's own block.
    EXPECT_EQ(word, static_cast<uint32_t>(DSGetHandleSize(vi->GetPanelHeap())));
    // Opening and closing through 558 changed the state word twice, but neither change counts as a
    // modification of the VI.
    EXPECT_EQ(vi->GetModifiedMask(), 0u);
}

TEST_F(VIOtherPropertiesTest, PanelDepthCountsParentHeaps) {
    VirtualInstrument* const inner = NewVI("inner.vi");
    VirtualInstrument* const middle = NewVI("middle.vi");
    VirtualInstrument* const outer = NewVI("outer.vi");
    for (VirtualInstrument* vi : {inner, middle, outer})
        vi->SetPanelHeap(NewFPHeap(vi));
    // A parent is given as a panel heap, not as a VI, so all three heaps must exist before the
    // links are made. inner sits in middle and middle in outer, which makes a depth of 2.
    inner->SetHeapParent(middle->GetPanelHeap(), 3);
    middle->SetHeapParent(outer->GetPanelHeap(), 4);
    int32_t depth = -1;
    EXPECT_EQ(VIGetAttribute(RefTo(inner), 625, &depth, nullptr), mgNoErr);
    EXPECT_EQ(depth, 2);
    // A loop of parents ends.
    outer->SetHeapParent(inner->GetPanelHeap(), 5);
    // The chain now runs inner, middle, outer and back to inner. The walk must stop before
    // counting inner itself, so the answer is still 2; without a stop it would never return.
    EXPECT_EQ(VIGetAttribute(RefTo(inner), 625, &depth, nullptr), mgNoErr);
    EXPECT_EQ(depth, 2);
}

TEST_F(VIOtherPropertiesTest, TitleAndItsSwitch) {
    VIRef* const ref = NewRef();
    LStrHandle text = nullptr;
    // Passes the same handle to each get and disposes it once at the end of the test.
    auto title = [&] {
        EXPECT_EQ(VIGetAttribute(ref, 553, &text, nullptr), mgNoErr);
        return Text(text);
    };
    // Starts from 9, which is neither answer, so an unwritten byte shows up.
    auto own = [&] {
        uint8_t b = 9;
        EXPECT_EQ(VIGetAttribute(ref, 561, &b, nullptr), mgNoErr);
        return b;
    };
    EXPECT_EQ(title(), "a.vi");
    EXPECT_EQ(own(), 0);
    LStrHandle value = nullptr;
    ASSERT_EQ(LStrHandleSetFromBuf(&value, reinterpret_cast<uint8_t const*>("Main"), 4), mgNoErr);
    // Setting a title also turns on the switch read by 561; no separate set is needed.
    EXPECT_EQ(VISetAttribute(ref, 553, &value, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(title(), "Main");
    EXPECT_EQ(own(), 1);
    uint8_t off = 0, on = 1;
    // Turning the switch off drops the stored title and does not just hide it. That is why turning
    // it on again below shows the VI's name and not "Main".
    EXPECT_EQ(VISetAttribute(ref, 561, &off, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(own(), 0);
    EXPECT_EQ(title(), "a.vi");
    EXPECT_EQ(VISetAttribute(ref, 561, &on, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(own(), 1);
    EXPECT_EQ(title(), "a.vi");
    // Longer than a Pascal string: refused, the title kept.
    std::string const longer(256, 'x');
    // A length byte counts to 255, so 256 characters is the shortest text that cannot fit.
    ASSERT_EQ(LStrHandleSetFromBuf(&value, reinterpret_cast<uint8_t const*>(longer.data()), 256), mgNoErr);
    EXPECT_EQ(VISetAttribute(ref, 553, &value, nullptr, nullptr), mgArgErr);
    EXPECT_EQ(title(), "a.vi");
    DSDisposeHandle(reinterpret_cast<UHandle>(value));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

TEST_F(VIOtherPropertiesTest, CallersAndCalleesSkipProxyCallers) {
    // sub is called by top and proxy, and calls leaf and proxy. Each list therefore holds one
    // ordinary VI and the proxy caller, which must be left out of both answers.
    VirtualInstrument* const top = NewVI("top.vi");
    VirtualInstrument* const sub = NewVI("sub.vi");
    VirtualInstrument* const proxy = NewVI("proxy", VirtualInstrument::kPxCallerVI);
    VirtualInstrument* const leaf = NewVI("leaf.vi");
    Call(top, sub);
    Call(proxy, sub);
    Call(sub, leaf);
    Call(sub, proxy);
    VIRef* const ref = RefTo(sub);
    LStrArrayHandle names = nullptr;
    EXPECT_EQ(VIGetAttribute(ref, 544, &names, nullptr), mgNoErr);
    EXPECT_EQ(Strings(names), std::vector<std::string>{"top.vi"});
    EXPECT_EQ(VIGetAttribute(ref, 545, &names, nullptr), mgNoErr);
    EXPECT_EQ(Strings(names), std::vector<std::string>{"leaf.vi"});
    LStrArraySetSize(&names, 0);
    PathArrayHandle paths = nullptr;
    // The path lists skip the proxy too: two linked callers and two linked callees give one path
    // each.
    for (uint32_t sel : {640u, 641u}) {
        EXPECT_EQ(VIGetAttribute(ref, sel, &paths, nullptr), mgNoErr);
        ASSERT_NE(paths, nullptr);
        EXPECT_EQ((*paths)->dimSize, 1) << sel;
    }
    // Emptied before the handle is disposed, because freeing the array's block does not reach the
    // path handles stored in it.
    PathArraySetSize(&paths, 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(paths));
}

TEST_F(VIOtherPropertiesTest, CalleesMemoryFailsWhileACalleeRuns) {
    VirtualInstrument* const top = NewVI("top.vi");
    VirtualInstrument* const sub = NewVI("sub.vi");
    VirtualInstrument* const leaf = NewVI("leaf.vi");
    // Together with the link from leaf back to sub, this makes a cycle below top. The sum over the
    // callees has to visit each VI once or it would not return.
    Call(top, sub);
    Call(sub, leaf);
    // A recursive pair ends.
    Call(leaf, sub);
    // Starts at 7, so the 0 for these fresh VIs is known to be written by the get.
    uint32_t total = 7;
    EXPECT_EQ(VIGetAttribute(RefTo(top), 541, &total, nullptr), mgNoErr);
    EXPECT_EQ(total, 0u);
    // leaf is not a direct callee of top but is reached through sub. The busy check must cover the
    // whole tree and give an error in place of a partial sum.
    leaf->SetExecState(0x2);
    EXPECT_EQ(VIGetAttribute(RefTo(top), 541, &total, nullptr), kVIPropCalleeBusyErr);
}

TEST_F(VIOtherPropertiesTest, BlocksOfTheVIAsBytes) {
    VIRef* const ref = NewRef();
    LStrHandle bytes = nullptr;
    // On a fresh VI both blocks are 16 zero bytes. They come back as strings with a count, so the
    // zeros are compared and do not end the text.
    for (uint32_t sel : {576u, 617u}) {
        EXPECT_EQ(VIGetAttribute(ref, sel, &bytes, nullptr), mgNoErr);
        EXPECT_EQ(Text(bytes), std::string(16, '\0')) << sel;
    }
    // Without a CPTM the get succeeds with an empty string; it is not an error.
    EXPECT_EQ(VIGetAttribute(ref, 569, &bytes, nullptr), mgNoErr);
    EXPECT_EQ(Text(bytes), "");
    UHandle const cptm = DSNewHClr(3);
    std::memcpy(*cptm, "\x00\x03\x40", 3);
    ref->vi->SetCPTM(cptm);
    EXPECT_EQ(VIGetAttribute(ref, 569, &bytes, nullptr), mgNoErr);
    // The explicit length 3 is needed: the bytes start with a zero, and a string made from the
    // bare literal would be empty.
    EXPECT_EQ(Text(bytes), std::string("\x00\x03\x40", 3));
    // The handle belongs to the test, so it is taken off the VI before being disposed; the VI
    // lives on until TearDown.
    ref->vi->SetCPTM(nullptr);
    DSDisposeHandle(cptm);
    DSDisposeHandle(reinterpret_cast<UHandle>(bytes));
}

TEST_F(VIOtherPropertiesTest, DatalogPathIsCheckedAndRestored) {
    HostRootSandbox box;
    // Only the folder c is made. The file a.log does not exist and the set still succeeds, while a
    // path in the absent folder "nowhere" is refused.
    std::filesystem::create_directories(box.Host("/c"));
    VirtualInstrument* const vi = NewVI("log.vi");
    auto* const standard = static_cast<StandardVI*>(vi);
    if (!standard->GetDatalogRec())
        standard->SetDatalogRec(CreateDataLogRec());
    VIRef* const ref = RefTo(vi);
    OwnedPath const good = Owned(fAbsPath, {"c", "a.log"});
    OwnedPath const bad = Owned(fAbsPath, {"nowhere", "a.log"});
    Path_t** p = good.get();
    EXPECT_EQ(VISetAttribute(ref, 549, &p, nullptr, nullptr), mgNoErr);
    // A new datalog path marks its own mask, not the kVIModifiedMask that most other changes here
    // use.
    EXPECT_EQ(vi->GetModifiedMask(), kVIModifiedDatalogMask);
    Path_t** got = nullptr;
    EXPECT_EQ(VIGetAttribute(ref, 549, &got, nullptr), mgNoErr);
    EXPECT_EQ(Names(got), (std::vector<std::string>{"c", "a.log"}));
    p = bad.get();
    EXPECT_NE(VISetAttribute(ref, 549, &p, nullptr, nullptr), mgNoErr);
    // After the refused set the get must still give the first path, so a failed change may not
    // leave the bad one behind.
    EXPECT_EQ(VIGetAttribute(ref, 549, &got, nullptr), mgNoErr);
    EXPECT_EQ(Names(got), (std::vector<std::string>{"c", "a.log"}));
    FDestroyPath(&got);
    // Kinds without a datalog record: the empty path, and 1 to set.
    VIRef* const global = RefTo(NewVI("g.vi", VirtualInstrument::kGlobalVI));
    // A global VI answers the get with success and an empty path, but refuses even the path that
    // was accepted above.
    EXPECT_EQ(VIGetAttribute(global, 549, &got, nullptr), mgNoErr);
    EXPECT_TRUE(Names(got).empty());
    FDestroyPath(&got);
    p = good.get();
    EXPECT_EQ(VISetAttribute(global, 549, &p, nullptr, nullptr), mgArgErr);
}

TEST_F(VIOtherPropertiesTest, OwningApplicationAndReservation) {
    VIRef* const ref = NewRef();
    uint32_t cookie = 0;
    EXPECT_EQ(VIGetAttribute(ref, 623, &cookie, nullptr), mgNoErr);
    EXPECT_NE(cookie, 0u);
    // The get hands out an application reference that the caller has to release. That the release
    // succeeds also shows the cookie was live.
    EXPECT_EQ(ZBAppRefRelease(RefWord<ZBAppReference_t>(cookie)), mgNoErr);
    AppRefCore* const owner = ref->owner;
    // The owner is removed for one get and put back below, so the reference is whole again when
    // TearDown releases it. The failing get leaves the datum at 0.
    ref->owner = nullptr;
    uint32_t none = 0;
    EXPECT_EQ(VIGetAttribute(ref, 623, &none, nullptr), kViroBadNativeCallErr);
    EXPECT_EQ(none, 0u);
    ref->owner = owner;
    int32_t state = 0;
    // On a reference that is not reserved, 0 changes nothing and succeeds, 1 fails because there
    // is no reservation, and 7 is not a valid state. None of them may alter the reservation field.
    EXPECT_EQ(VISetAttribute(ref, 504, &state, nullptr, nullptr), mgNoErr);
    state = 1;
    EXPECT_EQ(VISetAttribute(ref, 504, &state, nullptr, nullptr), kViroNotReservedErr);
    state = 7;
    EXPECT_EQ(VISetAttribute(ref, 504, &state, nullptr, nullptr), mgArgErr);
    EXPECT_EQ(ref->reservation, 0);
}

TEST_F(VIOtherPropertiesTest, DeprecatedLocalRun) {
    VIRef* const ref = NewRef();
    uint8_t b = 0;
    EXPECT_EQ(VIGetAttribute(ref, 582, &b, nullptr), kVIPropNotAvailableErr);
    // The test's context is the engine's local one.
    EXPECT_EQ(VISetAttribute(ref, 582, &b, nullptr, nullptr), mgNoErr);
    // In another context it is not available.
    ZBContext* const local = gMyComputerZBContext;
    // This is a process-wide variable, so it is cleared for a single set and restored at once.
    // With it null, the test's context no longer counts as the local one.
    gMyComputerZBContext = nullptr;
    EXPECT_EQ(VISetAttribute(ref, 582, &b, nullptr, nullptr), kVIPropNotAvailableErr);
    gMyComputerZBContext = local;
}

TEST_F(VIOtherPropertiesTest, DocumentationOfAVIWithoutAFile) {
    VIRef* const ref = NewRef();
    LStrHandle text = nullptr;
    // A VI without a file has nothing to load, so both texts are empty and the gets succeed.
    for (uint32_t sel : {502u, 532u}) {
        EXPECT_EQ(VIGetAttribute(ref, sel, &text, nullptr), mgNoErr);
        EXPECT_EQ(Text(text), "") << sel;
    }
    LStrHandle value = nullptr;
    ASSERT_EQ(LStrHandleSetFromBuf(&value, reinterpret_cast<uint8_t const*>("notes"), 5), mgNoErr);
    EXPECT_EQ(VISetAttribute(ref, 532, &value, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(ref->vi->GetModifiedMask(), kVIModifiedMask);
    EXPECT_EQ(VIGetAttribute(ref, 532, &text, nullptr), mgNoErr);
    EXPECT_EQ(Text(text), "notes");
    // The same text again marks nothing; an empty one removes it.
    ref->vi->Documentation().secondText = "notes";
    EXPECT_EQ(VISetAttribute(ref, 532, &value, nullptr, nullptr), mgNoErr);
    LStrHandle none = nullptr;
    // A null string handle is accepted as the empty text and clears what was stored.
    EXPECT_EQ(VISetAttribute(ref, 532, &none, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(VIGetAttribute(ref, 532, &text, nullptr), mgNoErr);
    EXPECT_EQ(Text(text), "");
    // A path is kept as a copy; a not-a-path removes it.
    OwnedPath const help = Owned(fAbsPath, {"c", "help.html"});
    Path_t** p = help.get();
    EXPECT_EQ(VISetAttribute(ref, 533, &p, nullptr, nullptr), mgNoErr);
    Path_t** got = nullptr;
    EXPECT_EQ(VIGetAttribute(ref, 533, &got, nullptr), mgNoErr);
    EXPECT_EQ(Names(got), (std::vector<std::string>{"c", "help.html"}));
    Path_t** notAPath = FNotAPath(nullptr);
    EXPECT_EQ(VISetAttribute(ref, 533, &notAPath, nullptr, nullptr), mgNoErr);
    // The not-a-path value is not stored as such: the documentation ends with no path at all.
    EXPECT_EQ(ref->vi->Documentation().GetPath(), nullptr);
    FDestroyPath(&notAPath);
    FDestroyPath(&got);
    uint8_t b = 1;
    EXPECT_EQ(VISetAttribute(ref, 635, &b, nullptr, nullptr), mgNoErr);
    // Cleared between the set and the get, so the 1 read back cannot be left over from the set.
    b = 0;
    EXPECT_EQ(VIGetAttribute(ref, 635, &b, nullptr), mgNoErr);
    EXPECT_EQ(b, 1);
    DSDisposeHandle(reinterpret_cast<UHandle>(value));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

TEST_F(VIOtherPropertiesTest, DocumentationOfAnUnreadableFileIsTheReadersError) {
    HostRootSandbox box;
    OwnedPath const missing = Owned(fAbsPath, {"c", "missing.vi"});
    m_vis.emplace_back(NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "m.vi"), m_chain->context));
    VirtualInstrument* const vi = m_vis.back().get();
    vi->PurgeProtection().store(1);
    // The path lies in the sandbox, where no such file was made, so loading the documentation has
    // to fail.
    vi->SetVIPath(missing.get());
    VIRef* const ref = RefTo(vi);
    LStrHandle text = nullptr;
    EXPECT_NE(VIGetAttribute(ref, 502, &text, nullptr), mgNoErr);
    // A failed read must not count as loaded, or later gets could take the empty documentation for
    // the real one.
    EXPECT_FALSE(vi->Documentation().loaded);
    // The VI outlives this function and is destroyed in TearDown, while the path is freed at the
    // end of the scope. It is taken off the VI first.
    vi->SetVIPath(nullptr);
}

}  // namespace ZB_FILE_LOCAL
