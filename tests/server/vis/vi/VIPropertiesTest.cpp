// VI properties: the flag rows and the masks a change marks, the answers of
// a VI shown inside another panel, transparency, pinning through 597 and
// the identifier of 547.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "context/app/ThisApp.h"
#include "editor/base/MainEventServices.h"
#include "editor/shell/DataLogRecords.h"
#include "exec/entry/EntryPointRefs.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/vi/VIProperties.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"
#include "vi/FPHeapRecord.h"

namespace ZB_FILE_LOCAL {

// Drives VI properties by selector number through SetBool and GetBool, or through the two
// attribute calls where another type or an error is expected. NewRef supplies a fresh VI each
// time, so a test starts with clear flag words and an empty modified mask and can compare whole
// values. The fixture owns the VIs; each test reaches them through the reference's vi field.
class VIPropertiesTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        // Must come before the install on the next line, because TearDown restores this copy.
        m_savedEvents = GetMainEventServices();
        InstallVIServerServices();
    }
    // The order matters: references go before the VIs they point to, each heap is detached before
    // it is disposed, and the base class is torn down last.
    void TearDown() override {
        for (auto& vi : m_vis) {
            VIReleaseReferencesCore(vi.get());
            vi->PurgeProtection().store(0);
            if (UHandle heap = vi->GetPanelHeap()) {
                vi->SetPanelHeap(nullptr);
                DisposeFPHeap(heap);
            }
        }
        m_vis.clear();
        GetMainEventServices() = m_savedEvents;
        VisTest::TearDown();
    }
    // A fresh VI of the chain's context and a reference to it.
    VIRef* NewRef() {
        // The literal is split on purpose. A hex escape takes all hex digits that follow, so
        // "\x04a.vi" would read \x04a as one character and lose the length byte.
        m_vis.push_back(NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "a.vi"), m_chain->context));
        m_vis.back()->PurgeProtection().store(1);
        VIRef* ref = nullptr;
        EXPECT_EQ(NewVIRef(m_vis.back().get(), m_chain->context->App().SelfRef(), &ref, 0), mgNoErr);
        return ref;
    }
    // Returns the error unchecked, so the same helper serves sets that must succeed and sets that
    // must be refused.
    static MgErr SetBool(VIRef* ref, uint32_t sel, bool on) {
        uint8_t b = on ? 1 : 0;
        return VISetAttribute(ref, sel, &b, nullptr, nullptr);
    }
    static uint8_t GetBool(VIRef* ref, uint32_t sel) {
        // 0xEE is neither false nor true, so a get that writes nothing is noticed. The helper also
        // expects success, so failing gets need a direct call.
        uint8_t b = 0xEE;
        EXPECT_EQ(VIGetAttribute(ref, sel, &b, nullptr), mgNoErr) << sel;
        return b;
    }

    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;
    MainEventServices m_savedEvents;
};

// These six share one signature so that a row can name the word it lives in by a plain function
// pointer.
uint32_t RunOpts(VirtualInstrument const& vi) { return vi.GetRunOptions(); }
uint32_t Window(VirtualInstrument const& vi) { return vi.GetWindowFlags(); }
uint32_t Panel(VirtualInstrument const& vi) { return vi.GetButtonsHidden(); }
uint32_t Instr(VirtualInstrument const& vi) { return vi.GetVIInstrState(); }
uint32_t Flags(VirtualInstrument const& vi) { return vi.GetVIFlags(); }
uint32_t Flags2(VirtualInstrument const& vi) { return vi.GetVIFlags2(); }

TEST_F(VIPropertiesTest, FlagRowsSetTheirBitsAndMarkOnlyOnChange) {
    // An inverted row reads true while its bits are clear. For 508 with bit 0x80, a fresh VI reads
    // 1, and setting 0 turns the bit on.
    struct Row {
        uint32_t sel;
        uint32_t (*word)(VirtualInstrument const&);
        uint32_t mask;
        bool inverted;
        uint32_t modified;  // the mask a change marks
    };
    // The mask of 507, 0x30, covers the single bits of 583 (0x20) and 584 (0x10), so setting 507
    // must move both. Rows whose last column is 0 change their bit without marking the VI.
    const Row rows[] = {
        {505, RunOpts, 0x4, false, kVIModifiedMask},      {506, RunOpts, 0x8, false, kVIModifiedMask},
        {507, RunOpts, 0x30, false, kVIModifiedMask},     {583, RunOpts, 0x20, false, kVIModifiedMask},
        {584, RunOpts, 0x10, false, kVIModifiedMask},     {628, RunOpts, 0x40, false, kVIModifiedMask},
        {508, Window, 0x80, true, kVIModifiedMask},   {509, Window, 0x100, false, 0},
        {513, Window, 0x10, false, kVIModifiedMask},  {575, Window, 0x400, false, kVIModifiedMask},
        {515, Panel, 0x1, true, kVIModifiedMask},     {517, Panel, 0x80, true, kVIModifiedMask},
        {550, Instr, 0x20, false, kVIModifiedMask},   {551, Instr, 0x8000, false, kVIModifiedMask},
        {647, Instr, 0x20000, false, 0},              {522, Flags, 0x8000, false, kVIModifiedMask},
        {523, Flags, 0x40, false, kVIModifiedMask},   {643, Flags, 0x4000000, false, 0},
        {600, Flags2, 0x2, false, 0},                 {611, Flags2, 0x80000000, false, 0},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.sel);
        VIRef* const ref = NewRef();
        ASSERT_NE(ref, nullptr);
        VirtualInstrument& vi = *ref->vi;
        // All these bits are clear in a fresh VI, so the first answer is false for a plain row and
        // true for an inverted one.
        bool const initially = GetBool(ref, r.sel) != 0;
        EXPECT_EQ(initially, r.inverted);
        // The current value changes nothing.
        EXPECT_EQ(SetBool(ref, r.sel, initially), mgNoErr);
        // Writing the present value must leave the mask empty. This also makes the check at the
        // end of the loop exact, as nothing was marked before the real change.
        EXPECT_EQ(vi.GetModifiedMask(), 0u);
        // The other value moves the bits and marks the VI.
        EXPECT_EQ(SetBool(ref, r.sel, !initially), mgNoErr);
        EXPECT_EQ(r.word(vi) & r.mask, r.mask);  // from none of the bits to all
        EXPECT_EQ(GetBool(ref, r.sel), initially ? 0 : 1);
        EXPECT_EQ(vi.GetModifiedMask(), r.modified);
    }
}

TEST_F(VIPropertiesTest, RunOptionPairKeepsOnlyTheChangedBit) {
    VIRef* const ref = NewRef();
    // 520 owns bit 0x1 and 581 owns 0x2. Setting both in turn leaves 0x2, not 0x3: the second set
    // clears the first bit.
    ASSERT_EQ(SetBool(ref, 520, true), mgNoErr);
    EXPECT_EQ(ref->vi->GetRunOptions() & 0x3, 0x1u);
    ASSERT_EQ(SetBool(ref, 581, true), mgNoErr);
    EXPECT_EQ(ref->vi->GetRunOptions() & 0x3, 0x2u);
}

TEST_F(VIPropertiesTest, PanelOptionsAreIgnoredOnVIsWithFlag20000) {
    VIRef* const ref = NewRef();
    ref->vi->SetVIFlags(0x20000);
    // 515 is inverted, so setting false would normally turn bit 0x1 on. Here the set reports
    // success, yet neither the panel word nor the modified mask moves.
    EXPECT_EQ(SetBool(ref, 515, false), mgNoErr);
    EXPECT_EQ(ref->vi->GetButtonsHidden(), 0u);
    EXPECT_EQ(ref->vi->GetModifiedMask(), 0u);
}

TEST_F(VIPropertiesTest, AnswersOfRowsWithoutAHandler) {
    VIRef* const ref = NewRef();
    struct Case {
        uint32_t sel;
        MgErr get;
        MgErr set;
    };
    // Each row is the selector, the answer to a get and the answer to a set. 518 can be read but
    // its set gives 1043, 631 fails a get with 53, and 501 is readable while its set gives 1029.
    const Case cases[] = {{518, 0, 1043}, {521, 0, 1043}, {525, 0, 1043}, {577, 0, 1043}, {619, 0, 1043},
                          {646, 0, 1028}, {503, 1043, 1043}, {610, 1043, 1043}, {539, 1043, 1029},
                          {548, 1043, 1028}, {631, 53, 1028}, {519, 1028, 1028}, {636, 1028, 1028},
                          {499, 1028, 1028}, {648, 1028, 1028}, {501, 0, 1029}, {547, 0, 1028}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.sel);
        uint64_t datum = 0;
        Path_t** path = nullptr;
        // 501 writes a path, so it gets a variable of that type, which is disposed after each row.
        // The other gets write into the 64-bit datum.
        void* const data = c.sel == 501 ? static_cast<void*>(&path) : static_cast<void*>(&datum);
        EXPECT_EQ(VIGetAttribute(ref, c.sel, data, nullptr), c.get);
        EXPECT_EQ(VISetAttribute(ref, c.sel, &datum, nullptr, nullptr), c.set);
        FDisposePath(path);
    }
    // A get without a place for its answer still succeeds.
    EXPECT_EQ(VIGetAttribute(ref, 505, nullptr, nullptr), mgNoErr);
}

TEST_F(VIPropertiesTest, EveryBadSelectorIsReportedByGetAndSet) {
    VIRef* const ref = NewRef();
    // 499 and 648 lie just outside the range from 500 to 647 in which these tests find working
    // selectors; the others are gaps within it.
    for (uint32_t const sel : {519u, 591u, 602u, 603u, 604u, 605u, 606u, 607u, 609u, 624u, 636u, 499u, 648u}) {
        SCOPED_TRACE(sel);
        uint64_t datum = 0;
        for (bool const get : {true, false}) {
            // A new capture for each call, so the count of one report belongs to that call alone.
            CapturedReports reports;
            EXPECT_EQ(get ? VIGetAttribute(ref, sel, &datum, nullptr) : VISetAttribute(ref, sel, &datum, nullptr, nullptr),
                      1028);
            // The text is compared whole. The get's message names ViroGetAttribute although the
            // function called is VIGetAttribute, and the selector is printed in decimal.
            std::string const line = (get ? "ViroGetAttribute: bad selector: " : "VISetAttribute: bad selector: ") +
                                     std::to_string(sel);
            ASSERT_EQ(reports.count(), 1u) << line;
            EXPECT_EQ(reports.last().level, kDPrintf) << line;
            EXPECT_EQ(reports.last().text, line);
        }
    }
}

TEST_F(VIPropertiesTest, EmbeddedPanelAnswersFalseAndRefusesSets) {
    VIRef* const ref = NewRef();
    VIRef* const host = NewRef();
    VirtualInstrument& vi = *ref->vi;
    // The parent link is made to the host's panel heap, so the heaps are created before
    // SetHeapParent.
    vi.SetPanelHeap(NewFPHeap(&vi));
    host->vi->SetPanelHeap(NewFPHeap(host->vi));
    vi.SetHeapParent(host->vi->GetPanelHeap(), 7);
    // Writes the bit of 505 straight into the word, since a set would be refused. The false read
    // on the next line then comes from the embedding, not from a clear bit.
    vi.SetRunOptions(0x4);
    EXPECT_EQ(GetBool(ref, 505), 0);
    EXPECT_EQ(GetBool(ref, 534), 1);
    for (uint32_t sel : {505u, 506u, 520u, 534u, 552u, 556u, 601u, 608u}) {
        EXPECT_EQ(SetBool(ref, sel, false), kVIPropEmbeddedPanelErr) << sel;
    }
    // The bit is still there: embedding hides the option from the get without clearing it.
    EXPECT_EQ(vi.GetRunOptions(), 0x4u);
    // Without a parent the flag answers.
    EXPECT_EQ(GetBool(host, 534), 0);
}

TEST_F(VIPropertiesTest, TransparencyAboveHundredFails) {
    VIRef* const ref = NewRef();
    uint8_t v = 50;
    // 50 is within range, so the error can only come from the absent panel.
    EXPECT_EQ(VISetAttribute(ref, 627, &v, nullptr, nullptr), kVIPropNoPanelErr);
    ref->vi->SetPanelHeap(NewFPHeap(ref->vi));
    // 101 is the first value refused and 255 the largest a byte can hold. The accepted 100 comes
    // last, so it is the value read back below.
    for (auto [value, err] : {std::pair<uint8_t, MgErr>{101, mgArgErr}, {255, mgArgErr}, {100, mgNoErr}}) {
        v = value;
        EXPECT_EQ(VISetAttribute(ref, 627, &v, nullptr, nullptr), err) << int(value);
    }
    uint8_t got = 0;
    EXPECT_EQ(VIGetAttribute(ref, 627, &got, nullptr), mgNoErr);
    EXPECT_EQ(got, 100);
    EXPECT_EQ(ref->vi->GetModifiedMask(), kVIModifiedMask);
}

TEST_F(VIPropertiesTest, PinningThrough597) {
    VIRef* const ref = NewRef();
    VirtualInstrument* const vi = ref->vi;
    int32_t count = 0;
    VIHasReferencesCore(vi, &count);
    // Counts are compared with this starting number, so references that already exist, such as
    // ref, do not matter.
    int32_t const before = count;
    EXPECT_EQ(GetBool(ref, 597), 1);
    // The selector is inverted: false pins the VI, which adds one reference, and true removes the
    // pin.
    EXPECT_EQ(SetBool(ref, 597, false), mgNoErr);
    EXPECT_EQ(GetBool(ref, 597), 0);
    EXPECT_TRUE(VIIsPinned(vi));
    VIHasReferencesCore(vi, &count);
    EXPECT_EQ(count, before + 1);
    // A second pin keeps the one reference.
    EXPECT_EQ(SetBool(ref, 597, false), mgNoErr);
    VIHasReferencesCore(vi, &count);
    EXPECT_EQ(count, before + 1);
    // Two pins came before and one true ends them, so pins are a state and are not counted.
    EXPECT_EQ(SetBool(ref, 597, true), mgNoErr);
    EXPECT_EQ(GetBool(ref, 597), 1);
    EXPECT_FALSE(VIIsPinned(vi));
}

TEST_F(VIPropertiesTest, IdentifierIsStablePerVI) {
    VIRef* const a = NewRef();
    VIRef* const b = NewRef();
    uint32_t first = 0, second = 0, other = 0;
    EXPECT_EQ(VIGetAttribute(a, 547, &first, nullptr), mgNoErr);
    EXPECT_EQ(VIGetAttribute(a, 547, &second, nullptr), mgNoErr);
    EXPECT_EQ(VIGetAttribute(b, 547, &other, nullptr), mgNoErr);
    // 0 is not a valid identifier. Two gets on one VI must agree, and two VIs with the same name
    // must still differ.
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // Done while both VIs exist, because TearDown destroys them.
    ForgetVIIdentity(a->vi);
    ForgetVIIdentity(b->vi);
}

TEST_F(VIPropertiesTest, ValuesOfTheReferenceAndTheVI) {
    VIRef* const ref = NewRef();
    uint32_t cookie = 0;
    EXPECT_EQ(VIGetAttribute(ref, 554, &cookie, nullptr), mgNoErr);
    // The get returns the cookie of the reference it was called on and does not make a new one.
    EXPECT_EQ(cookie, ref->cookie);
    int32_t kind = 0;
    EXPECT_EQ(VIGetAttribute(ref, 562, &kind, nullptr), mgNoErr);
    EXPECT_EQ(kind, 1);
    LStrHandle name = nullptr;
    EXPECT_EQ(VIGetAttribute(ref, 500, &name, nullptr), mgNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>((*name)->str), (*name)->cnt), "a.vi");
    // The get started from a null handle and allocated the string, so the caller has to dispose
    // it.
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    LStrHandle none = nullptr;
    EXPECT_EQ(VIGetAttribute(ref, 645, &none, nullptr), mgArgErr);
}

// What the entry points and the data-log records reach of the VI server
// through the hooks its start-up fills.
TEST_F(VIPropertiesTest, AnEntryPointSetsAnAttributeThroughItsReference) {
    VIRef* const ref = NewRef();
    bool const before = GetBool(ref, 550) != 0;
    // Writes the opposite of the present value, so success cannot be mistaken for a call that did
    // nothing.
    uint8_t on = before ? 0 : 1;
    EXPECT_EQ(EPSetVIRefAttribute(ref->cookie, 550, &on), mgNoErr);
    EXPECT_EQ(GetBool(ref, 550) != 0, !before);
    EXPECT_EQ(EPSetVIRefAttribute(ref->cookie, 547, &on), kVIPropBadSelectorErr) << "547 is read-only here";
    // No reference has this cookie. Entry points take cookies, not pointers, so an unknown one
    // must be answered with an error.
    EXPECT_EQ(EPSetVIRefAttribute(0x7FFF0001u, 550, &on), 1026);
}

TEST_F(VIPropertiesTest, TheDataLogFileDialogIsTheHeadlessOneAndIsCancelled) {
    auto const dialog = gDataLogFileDialog.load();
    ASSERT_NE(dialog, nullptr);
    // Both texts are Pascal strings with the length in front, 3 for "Log" and 5 for "a.log".
    unsigned char const prompt[] = "\x03" "Log";
    unsigned char const name[] = "\x05" "a.log";
    // No user is there to answer, so the hook has to return the cancel code 43 by itself.
    EXPECT_EQ(dialog(nullptr, 74, -1, prompt, name, nullptr), 43);
}

}  // namespace ZB_FILE_LOCAL
