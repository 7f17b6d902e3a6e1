/*
 * Gets and sets the VI properties 500 to 647. Each direction first consults its own table, built
 * at compile time, which refuses selectors outright or leaves them to the handlers. Properties
 * that are bits of a VI's state words are then described by rows of kFlagRows and served by shared
 * code; the rest go to the switches in GetOther and SetOther. A VI shown inside another VI's panel
 * gets special answers for some selectors. Two process-wide stores keyed by VI pointer, the
 * identifier jar and the map of pinned VIs, must be cleared through ForgetVIIdentity when a VI
 * goes away.
 */
#include "server/vis/vi/VIProperties.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

#include "context/app/ContextListIter.h"
#include "context/app/ZBContext.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZBSubString.h"
#include "manager/threads/CookieJar.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefReservation.h"
#include "server/vis/values/PropertyValues.h"
#include "server/vis/values/SelectorAnswers.h"
#include "server/vis/values/TypeSignature.h"
#include "server/vis/vi/ConPaneData.h"
#include "server/vis/vi/VICallProperties.h"
#include "server/vis/vi/VIDatalogProperty.h"
#include "server/vis/vi/VIDocProperties.h"
#include "vi/FPHeapRecord.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/VIProperties";
constexpr uint32_t kFirst = 500;
constexpr uint32_t kLast = 647;
// Both ends count, so the tables have 647 - 500 + 1 = 148 entries.
constexpr uint32_t kCount = kLast - kFirst + 1;

// The words a flag row reads: the kinds of SetVIAttrWord, and viFlags3.
enum Word : int8_t { kWindow = 0, kPanel = 1, kInstr = 2, kFlags = 3, kFlags2 = 4, kRun = 7, kFlags3 = -1 };

// What a set of a flag row does once the word changes.
enum class FlagSet : uint8_t {
    Modified,      // through the setter, marked modified
    Unmarked,      // through the setter, not marked
    Direct,        // the word written as it is
    DirectMarked,  // the word written as it is, marked modified
    PanelOption,   // as Modified, ignored on a VI with viFlags 0x20000
    RunPair,       // as Modified; of 0x1 and 0x2 only the changed one stays
    NotAvailable,  // 1043
    BadSelector,   // 1028
    Special        // its own handler
};

// A get is true when any bit of mask is set in word, and a set changes all bits of mask together;
// inverted flips the Boolean in both directions. Row 507 has mask 0x30: it reads true with only
// 0x10 set, and setting it true turns on 0x10 and 0x20, the bits that 584 and 583 handle singly.
struct FlagRow {
    uint16_t selector;
    Word word;
    uint32_t mask;
    bool inverted;
    FlagSet set;
};

// Gets use these rows whatever their set mode is. For several rows, such as 518 and 646, kSetRows
// already refuses the set, so the mode given here is not reached; 577 is refused by its mode
// alone.
constexpr FlagRow kFlagRows[] = {
    {505, kRun, 0x4, false, FlagSet::Modified},
    {506, kRun, 0x8, false, FlagSet::Modified},
    {507, kRun, 0x30, false, FlagSet::Modified},
    {520, kRun, 0x1, false, FlagSet::RunPair},
    {581, kRun, 0x2, false, FlagSet::RunPair},
    {583, kRun, 0x20, false, FlagSet::Modified},
    {584, kRun, 0x10, false, FlagSet::Modified},
    {628, kRun, 0x40, false, FlagSet::Modified},
    {508, kWindow, 0x80, true, FlagSet::Modified},
    {509, kWindow, 0x100, false, FlagSet::Unmarked},
    {513, kWindow, 0x10, false, FlagSet::Modified},
    {514, kWindow, 0x8, false, FlagSet::Modified},
    {575, kWindow, 0x400, false, FlagSet::Modified},
    {515, kPanel, 0x1, true, FlagSet::PanelOption},
    {516, kPanel, 0x20, true, FlagSet::PanelOption},
    {517, kPanel, 0x80, true, FlagSet::PanelOption},
    {518, kInstr, 0x200, false, FlagSet::NotAvailable},
    // the setter keeps 0x8020 of instrState: these bits are written directly
    {550, kInstr, 0x20, false, FlagSet::DirectMarked},
    {551, kInstr, 0x8000, false, FlagSet::DirectMarked},
    {621, kInstr, 0x1, false, FlagSet::Special},
    {647, kInstr, 0x20000, false, FlagSet::Direct},
    {521, kFlags, 0x400, false, FlagSet::NotAvailable},
    {522, kFlags, 0x8000, false, FlagSet::Modified},
    {523, kFlags, 0x40, false, FlagSet::Modified},
    {524, kFlags, 0x4000, false, FlagSet::NotAvailable},
    {525, kFlags, 0x1000020, false, FlagSet::NotAvailable},
    {555, kFlags, 0x1000, false, FlagSet::NotAvailable},
    {643, kFlags, 0x4000000, false, FlagSet::Direct},
    {600, kFlags2, 0x2, false, FlagSet::Direct},
    {611, kFlags2, 0x80000000, false, FlagSet::Direct},
    {612, kFlags2, 0x4, false, FlagSet::Direct},
    {644, kFlags2, 0x4000000, false, FlagSet::Direct},
    // only two internal tool VIs may set it, and none is loaded here
    {577, kFlags2, 0x10000000, false, FlagSet::NotAvailable},
    {619, kFlags3, 0x2000000, false, FlagSet::NotAvailable},
    {620, kFlags3, 0x4000000, false, FlagSet::NotAvailable},
    {646, kFlags3, 0x40000, false, FlagSet::BadSelector},
};

enum class Answer : uint8_t { Handler, NotAvailable, NotSupported, BadSelector, ReadOnly };

using AnswerRow = SelectorRow<Answer>;

// Refused in both directions; the get and set tables share this list so that they cannot drift
// apart.
constexpr std::initializer_list<int32_t> kNotAvailableBoth = {
    503, 512, 527, 528, 529, 530, 531, 536, 552, 556, 563, 564, 567, 568, 570, 578, 579, 580, 585,
    586, 587, 588, 589, 590, 592, 593, 594, 595, 596, 601, 608, 610, 629, 638};
constexpr std::initializer_list<int32_t> kHoles = {519, 591, 602, 603, 604, 605, 606, 607, 609, 624, 636};

// Selectors that stand in no row fall to Handler, so a property without code ends in the default
// case of GetOther and gives mgNotSupported.
constexpr AnswerRow kGetRows[] = {
    {Answer::NotAvailable, kNotAvailableBoth},
    {Answer::NotAvailable, {539, 543, 560, 548, 566, 571, 572, 573, 574, 616, 622, 626, 630}},
    {Answer::NotSupported, {631, 632, 633, 634}},
    {Answer::BadSelector, kHoles},
};

// The two directions can refuse one selector differently: 631 gives mgNotSupported on a get but a
// bad selector on a set, and 548 is not available on a get but a bad selector on a set.
constexpr AnswerRow kSetRows[] = {
    {Answer::NotAvailable, kNotAvailableBoth},
    {Answer::NotAvailable, {500, 502, 510, 511, 518, 521, 524, 525, 526, 534, 535, 554, 555, 559, 598, 619, 620}},
    {Answer::ReadOnly, {501, 537, 538, 539, 540, 541, 542, 543, 544, 545, 546, 557, 560, 562, 565, 569,
                        576, 617, 623, 639, 642}},
    {Answer::BadSelector, kHoles},
    {Answer::BadSelector, {547, 548, 566, 571, 572, 573, 574, 599, 614, 615, 616, 618, 622, 625, 626, 630,
                           631, 632, 633, 634, 637, 640, 641, 645, 646}},
};

constexpr auto kGetAnswers = BuildSelectorAnswers<kCount>(kGetRows, kFirst, Answer::Handler);
constexpr auto kSetAnswers = BuildSelectorAnswers<kCount>(kSetRows, kFirst, Answer::Handler);

// Shown inside another VI's panel: these gets answer false (534 true) and
// these sets fail with 1148.
constexpr std::initializer_list<int32_t> kEmbeddedGets = {505, 506, 507, 510, 511, 512, 513, 520, 536, 583, 584};
// The set table refuses these selectors as well, but VISetAttribute makes the embedded test first,
// so an embedded VI reports the embedded-panel error instead.
constexpr std::initializer_list<int32_t> kEmbeddedSetsExtra = {534, 552, 556, 601, 608};

template <typename List>
bool In(List const& list, uint32_t selector) {
    for (int32_t s : list)
        if (static_cast<uint32_t>(s) == selector)
            return true;
    return false;
}

FlagRow const* FindFlagRow(uint32_t selector) {
    for (FlagRow const& r : kFlagRows)
        if (r.selector == selector)
            return &r;
    return nullptr;
}

// Handler maps to mgNoErr, so a caller must sort that answer out beforehand; otherwise an unserved
// property would look like a success.
MgErr Answered(Answer a) {
    switch (a) {
        case Answer::NotAvailable: return kVIPropNotAvailableErr;
        case Answer::NotSupported: return mgNotSupported;
        case Answer::ReadOnly: return kVIPropReadOnlyErr;
        case Answer::BadSelector: return kVIPropBadSelectorErr;
        default: return mgNoErr;
    }
}

// A hole or a selector out of range: reported at level 0.
MgErr BadSelector(char const* handler, uint32_t selector) {
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << handler << ": bad selector: " << static_cast<unsigned long>(selector);
    return kVIPropBadSelectorErr;
}

// A parent heap alone is not enough: the VI must also have its own panel heap and a nonzero object
// ID in the parent.
bool EmbeddedPanel(VirtualInstrument const* vi) {
    return vi->GetPanelHeap() && vi->GetParentHeap() && vi->GetParentObjID() != 0;
}

uint32_t ReadWord(VirtualInstrument const* vi, Word w) {
    switch (w) {
        case kWindow: return vi->GetWindowFlags();
        case kPanel: return vi->GetButtonsHidden();
        case kInstr: return vi->GetVIInstrState();
        case kFlags: return vi->GetVIFlags();
        case kFlags2: return vi->GetVIFlags2();
        case kRun: return vi->GetRunOptions();
        // The rows on this word all refuse sets, so its value of -1 does not reach SetVIAttrWord
        // as a kind.
        case kFlags3: return vi->GetVIFlags3();
    }
    return 0;
}

// Of the rows written this way, only 643, on kFlags, takes the last branch; the others are on
// kInstr or kFlags2, which have setters of their own.
void WriteDirect(VirtualInstrument* vi, Word w, uint32_t value) {
    if (w == kInstr)
        vi->SetVIInstrState(value);
    else if (w == kFlags2)
        vi->SetVIFlags2(value);
    else
        SetVIAttrWord(vi, value, w);
}

// Works in three steps: refuse by mode, compute the whole new word, then write it in the way the
// mode asks. The second switch needs no refusing cases because the first has already returned for
// them.
MgErr SetFlag(VirtualInstrument* vi, FlagRow const& row, bool on) {
    switch (row.set) {
        case FlagSet::NotAvailable: return kVIPropNotAvailableErr;
        case FlagSet::BadSelector: return kVIPropBadSelectorErr;
        case FlagSet::Special: return mgNotSupported;  // the VI object's run preparation is not built yet
        default: break;
    }
    // The set is dropped but reported as a success, so a caller cannot tell from the result that
    // nothing changed.
    if (row.set == FlagSet::PanelOption && (vi->GetVIFlags() & 0x20000))
        return mgNoErr;
    uint32_t const old = ReadWord(vi, row.word);
    // For an inverted row true clears the bits: setting 508 to true removes 0x80 from the window
    // flags.
    bool const bitsOn = row.inverted ? !on : on;
    uint32_t value = bitsOn ? old | row.mask : old & ~row.mask;
    // Turning one bit of the pair on turns the other off. With old = 0x2, setting 520 (mask 0x1)
    // gives 0x3, then 0x2 is removed and 0x1 remains. Turning a bit off cannot leave both set, so
    // the test passes over that case.
    if (row.set == FlagSet::RunPair && (value & 0x3) == 0x3)
        value &= ~(0x3u & ~row.mask);
    if (row.word == kFlags && (old & 0x1000000))
        value = (value & 0x20) ? (value & ~0x20u) | 0x1000000 : value & ~0x1000000u;
    // Writing the value a flag already has must not mark the VI as modified.
    if (value == old)
        return mgNoErr;
    switch (row.set) {
        case FlagSet::Direct: WriteDirect(vi, row.word, value); break;
        case FlagSet::DirectMarked:
            WriteDirect(vi, row.word, value);
            vi->MarkModified(kVIModifiedMask);
            break;
        case FlagSet::Unmarked: SetVIAttrWord(vi, value, row.word); break;
        default:
            SetVIAttrWord(vi, value, row.word);
            vi->MarkModified(kVIModifiedMask);
            break;
    }
    return mgNoErr;
}

// The identifiers of property 547 and the references of property 597.
CookieJar<VirtualInstrument*>& IdJar() {
    static CookieJar<VirtualInstrument*> jar;
    return jar;
}

// Maps a pinned VI to the cookie of the one reference that Pin opened for it. The keys are plain
// pointers, so an entry must not outlive its VI.
std::map<VirtualInstrument*, VIReference_t>& visKeptInMemory() {
    static std::map<VirtualInstrument*, VIReference_t> kept;
    return kept;
}

// Pins do not count: a second call finds the entry and opens no further reference, so a single
// Unpin undoes any number of Pins.
MgErr Pin(VirtualInstrument* vi) {
    if (visKeptInMemory().count(vi))
        return mgNoErr;
    // The reference is opened on behalf of the application that owns the VI's context, so a VI
    // without a context cannot be pinned.
    ZBContext* const context = vi->GetContext();
    if (!context)
        return mgArgErr;
    VIRef* ref = nullptr;
    if (MgErr err = NewVIRef(vi, context->App().SelfRef(), &ref, 0))
        return err;
    // The entry is made only after NewVIRef has succeeded, so a failed pin leaves the VI unpinned.
    visKeptInMemory()[vi] = ref->cookie;
    return mgNoErr;
}

void Unpin(VirtualInstrument* vi) {
    auto& kept = visKeptInMemory();
    auto const it = kept.find(vi);
    if (it == kept.end())
        return;
    // The cookie is copied out and the entry erased before the release, so neither the iterator
    // nor the map is touched here once the reference is gone.
    VIReference_t const cookie = it->second;
    kept.erase(it);
    VIRefRelease(cookie);
}

// The codes follow no formula and 5 is not produced; type 10, for example, gives 6. A type without
// a code gives -1, which the caller must not store as a kind.
int32_t KindCode(int16_t viType) {
    switch (viType) {
        case 2: return 1;
        case 6: return 2;
        case 4: return 3;
        case 11: return 4;
        case 10: return 6;
        case 12: return 7;
        case 13: return 8;
        default: return -1;
    }
}

// The result can be null, so each user tests it and picks its own answer: an error for 510 or 558,
// zero for 538 or 627.
FPHeapRecord* PanelRecord(VirtualInstrument const* vi) {
    return FPHeapRecordOf(vi->GetPanelHeap());
}

// Panel record state word: the panel window is closed.
constexpr uint32_t kPanelClosed = 0x800000;

// How many parent heaps the VI's panel heap has; a loop of parents counts
// each heap once.
int32_t PanelDepth(VirtualInstrument const* vi) {
    std::vector<UHandle> seen;
    for (UHandle heap = vi->GetPanelHeap(); heap;) {
        FPHeapRecord const* const rec = FPHeapRecordOf(heap);
        UHandle const parent = rec && rec->volatileFields ? rec->volatileFields->parent.mParentHeap : nullptr;
        // For heaps A, B and C, where A is the VI's own and C has no parent, the result is 2. If
        // B's parent were A again, the walk would stop there with 1, as the starting heap is not
        // in seen and is compared separately.
        if (!parent || std::find(seen.begin(), seen.end(), parent) != seen.end() || parent == vi->GetPanelHeap())
            break;
        seen.push_back(parent);
        heap = parent;
    }
    return static_cast<int32_t>(seen.size());
}

// The Pascal form of a long-string datum, at most 255 bytes; false for a
// longer one.
bool PStrOf(void* data, unsigned char (&out)[256]) {
    // On failure out is left untouched. A null handle counts as empty text and gives a length byte
    // of 0, while 256 bytes are refused and not cut short.
    LStrHandle const h = *static_cast<LStrHandle*>(data);
    int32_t const n = h && *h ? (*h)->cnt : 0;
    if (n < 0 || n > 255)
        return false;
    out[0] = static_cast<unsigned char>(n);
    if (n)
        std::memcpy(out + 1, (*h)->str, static_cast<size_t>(n));
    return true;
}

// Relies on VIGetAttribute having ruled out a null ref, VI and data. The selector alone decides
// how wide the write to data is, so a new case must use the type its property really has.
MgErr GetOther(VIRef* ref, VirtualInstrument* vi, uint32_t selector, void* data) {
    switch (selector) {
        case 500: return StorePStrValue(data, vi->Identity().GetQualifiedPName());
        case 501: return StorePathValue(data, vi->GetVIPath());
        case 504: *static_cast<int32_t*>(data) = ref->reservation; return mgNoErr;
        // An embedded VI does not get this far with 534; VIGetAttribute has already answered true
        // for it.
        case 534: case 535: *static_cast<uint8_t*>(data) = 0; return mgNoErr;
        case 547: {
            // A failed identifier is 0, and that 0 is stored before the error is returned.
            uint32_t const id = VIIdentifier(vi);
            *static_cast<uint32_t*>(data) = id;
            return id ? mgNoErr : mFullErr;
        }
        case 554: *static_cast<uint32_t*>(data) = ref->cookie; return mgNoErr;
        case 562: {
            int32_t const kind = KindCode(vi->GetVIType());
            // An unknown type leaves the caller's datum unchanged and still succeeds; only the
            // debug stream tells of it.
            if (kind < 0) {
                DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "invalid vi type";
                return mgNoErr;
            }
            *static_cast<int32_t*>(data) = kind;
            return mgNoErr;
        }
        case 565: return GetConPaneData(vi, data);
        // The Boolean is the reverse of pinned: true means that the VI is not being kept in memory
        // by this property.
        case 597: *static_cast<uint8_t*>(data) = VIIsPinned(vi) ? 0 : 1; return mgNoErr;
        case 598: {
            // Only type 6 has a value other than 0. When both bits are set, 0x200000 wins and
            // gives 3.
            uint32_t const f = vi->GetVIFlags();
            *static_cast<int32_t*>(data) =
                vi->GetVIType() != 6 ? 0 : (f & 0x200000) ? 3 : (f & 0x100000) ? 2 : 1;
            return mgNoErr;
        }
        case 614: case 639:
            return CalcTypeSignature(vi->GetConPaneTD(), static_cast<uint32_t*>(data), selector == 639 ? 1 : 0);
        case 615: case 642: *static_cast<int32_t*>(data) = 0; return mgNoErr;
        case 627: {
            FPHeapRecord const* const rec = PanelRecord(vi);
            *static_cast<uint8_t*>(data) = rec ? rec->transparency : 0;
            return mgNoErr;
        }
        case 645: {
            VirtualInstrument const* const source = vi->CloneSource();
            return source ? StorePStrValue(data, source->Identity().GetQualifiedPName()) : mgArgErr;
        }
        case 510: case 511: {
            // Both selectors test one field: 510 is true when displayState is 2 and 511 when it is
            // 1, so they cannot both be true.
            FPHeapRecord const* const rec = PanelRecord(vi);
            if (!rec)
                return kVIPropNoPanelErr;
            *static_cast<uint8_t*>(data) = rec->displayState == (selector == 510 ? 2 : 1) ? 1 : 0;
            return mgNoErr;
        }
        case 526: {
            // Flag 0x20000 overrides the stored priority and gives 6. Otherwise 0 to 4 move up by
            // one, so 2 reads as 3, and a value outside that range reads as 0.
            int32_t const m = vi->GetPriority();
            *static_cast<int32_t*>(data) = (vi->GetVIFlags() & 0x20000) ? 6 : (m >= 0 && m <= 4) ? m + 1 : 0;
            return mgNoErr;
        }
        case 537: *static_cast<uint32_t*>(data) = vi->GetExecState(); return mgNoErr;
        case 538: {
            FPHeapRecord const* const rec = PanelRecord(vi);
            // The panel's state word is shown only when both bits of 0x10000001 are set; one of
            // them alone gives 0.
            bool const both = (vi->GetExecState() & 0x10000001) == 0x10000001;
            *static_cast<uint32_t*>(data) = both && rec ? rec->stateWord : 0;
            return mgNoErr;
        }
        case 540: {
            DataSpace const* const ds = vi->GetDataBlock();
            *static_cast<uint32_t*>(data) = ds ? static_cast<uint32_t>(ds->Size()) : 0;
            return mgNoErr;
        }
        case 541: return GetCalleesMemory(vi, static_cast<uint32_t*>(data));
        case 542: {
            UHandle const heap = vi->GetPanelHeap();
            *static_cast<uint32_t*>(data) = heap ? static_cast<uint32_t>(DSGetHandleSize(heap)) : 0;
            return mgNoErr;
        }
        case 544: case 545: return GetCallerCalleeNames(vi, selector == 544, data);
        case 640: case 641: return GetCallerCalleePaths(vi, selector == 641, data);
        case 549: return GetDatalogPathProperty(vi, data);
        case 502: case 532: case 533: case 635: return GetDocProperty(vi, selector, data);
        case 553: {
            unsigned char const* const title = vi->GetTitle();
            return StorePStrValue(data, title ? title : vi->Identity().GetQualifiedPName());
        }
        case 557: {
            // The low four bits give 0 or 1 as they stand. Above that, bit 0x2 gives 2, so 0x6
            // reads as 2; 0x4 reads as 2 when this reference has kViroRunning and as 3 when it
            // does not. Two references to one VI can therefore give different answers.
            uint32_t const nibble = vi->GetExecState() & 0xF;
            *static_cast<int32_t*>(data) = nibble <= 1                                    ? static_cast<int32_t>(nibble)
                                           : (nibble & 0x2) || (ref->flags & kViroRunning) ? 2
                                                                                          : 3;
            return mgNoErr;
        }
        case 558: {
            FPHeapRecord const* const rec = PanelRecord(vi);
            if (!rec)
                return kVIPropNoPanelErr;
            *static_cast<uint8_t*>(data) = (rec->stateWord & kPanelClosed) ? 0 : 1;
            return mgNoErr;
        }
        case 559: {
            // A stored -1 becomes 7 and 0 to 5 become 1 to 6; other values, and a VI with flag
            // 0x20000, give 0.
            int32_t const w = vi->GetPrefExecSystem();
            *static_cast<int32_t*>(data) = (vi->GetVIFlags() & 0x20000) ? 0 : w == -1 ? 7 : (w >= 0 && w <= 5) ? w + 1 : 0;
            return mgNoErr;
        }
        case 561: *static_cast<uint8_t*>(data) = vi->GetTitle() ? 1 : 0; return mgNoErr;
        case 637: return StoreTypeVariantValue(data, vi->GetConPaneTD());
        case 569: {
            // A VI without this handle gives an empty array, not an error.
            UHandle const cptm = vi->GetCPTM();
            return StoreByteArrayValue(data, cptm ? *cptm : nullptr, cptm ? DSGetHandleSize(cptm) : 0);
        }
        case 576: case 617: return StoreByteArrayValue(data, vi->GetBlock16(), 16);
        case 582:
            DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
                << "kVIRunVILocalAttr property is deprecated and should not be used";
            return kVIPropNotAvailableErr;
        // Packs two 16-bit halves into one number, position 0 in the upper one: 100 and 50 give
        // 0x00640032. Widening to uint32_t before the shift keeps an upper half of 0x8000 or more
        // from overflowing a signed int.
        case 613:
            *static_cast<int32_t*>(data) =
                static_cast<int32_t>((uint32_t{vi->GetPanelPosition(0)} << 16) | vi->GetPanelPosition(1));
            return mgNoErr;
        case 623: {
            // A cookie is made only for an owner that is this application; a null owner fails in
            // the same way.
            if (!ref->owner || !ref->owner->IsThisApp()) {
                DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
                    << "VIGetAttribute : kVIOwningAppAttr : viro->apro was not a ThisApp!";
                return kViroBadNativeCallErr;
            }
            uint32_t const cookie = NewAppRefCookie(ref->owner);
            *static_cast<uint32_t*>(data) = cookie;
            return cookie ? mgNoErr : mFullErr;
        }
        case 625: *static_cast<int32_t*>(data) = PanelDepth(vi); return mgNoErr;
        default: return mgNotSupported;  // served by a subsystem not built here yet
    }
}

// The counterpart of GetOther, with the same reliance on its caller for a valid ref, VI and data.
// Cases decide for themselves whether to mark the VI modified, since nothing after the switch does
// it.
MgErr SetOther(VIRef* ref, VirtualInstrument* vi, uint32_t selector, void* data) {
    switch (selector) {
        case 504: return ViroSetRefReservation(ref, *static_cast<int32_t*>(data));
        case 549: return SetDatalogPathProperty(vi, *static_cast<Path_t***>(data));
        case 532: case 533: case 635: return SetDocProperty(vi, selector, data);
        case 553: {
            // Holds a length byte and up to 255 characters; a longer title is refused before the
            // VI is touched.
            unsigned char title[256];
            if (!PStrOf(data, title))
                return mgArgErr;
            vi->SetTitle(title);
            return mgNoErr;
        }
        case 558: {
            // The stored bit means closed, so a true value clears 0x800000 and a false one sets
            // it; the other bits of the word are kept.
            FPHeapRecord* const rec = PanelRecord(vi);
            if (!rec)
                return kVIPropNoPanelErr;
            // Opening and closing the window does nothing more here.
            rec->stateWord = *static_cast<uint8_t*>(data) ? rec->stateWord & ~kPanelClosed : rec->stateWord | kPanelClosed;
            return mgNoErr;
        }
        // False removes the VI's own title. True gives the VI its qualified name as a title only
        // when it has none, so a title already set survives.
        case 561:
            if (!*static_cast<uint8_t*>(data))
                vi->SetTitle(nullptr);
            else if (!vi->GetTitle())
                vi->SetTitle(vi->Identity().GetQualifiedPName());
            return mgNoErr;
        case 582:
            DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "This property is deprecated and should not be used";
            // Success changes nothing here; it only lets the set pass for a VI in the My Computer
            // context. A VI without a context gets the error, even if the My Computer context is
            // null as well.
            return vi->GetContext() && vi->GetContext() == GetMyComputerZBContext() ? mgNoErr : MgErr{kVIPropNotAvailableErr};
        case 613: {
            // Unpacks what the get of 613 packs. Reading the datum as unsigned keeps the shift
            // from carrying a sign into the upper half: 0x00640032 gives 100 and 50.
            uint32_t const v = *static_cast<uint32_t*>(data);
            SetVIAttrWord(vi, v >> 16, kVIAttrPanelPosition);
            SetVIAttrWord(vi, v & 0xFFFF, kVIAttrPanelPosition + 1);
            return mgNoErr;
        }
        // True means let go, matching the get: it unpins the VI, and false pins it. Only pinning
        // can fail.
        case 597:
            if (*static_cast<uint8_t*>(data))
                Unpin(vi);
            else
                return Pin(vi);
            return mgNoErr;
        case 627: {
            // The value is unsigned, so one comparison enforces the range 0 to 100. It is tested
            // before the panel, so 101 gives mgArgErr even on a VI without one.
            uint8_t const v = *static_cast<uint8_t*>(data);
            if (v > 100)
                return mgArgErr;
            FPHeapRecord* const rec = PanelRecord(vi);
            if (!rec)
                return kVIPropNoPanelErr;
            // Marks the VI modified only for a real change, as SetFlag does for its bits.
            if (rec->transparency != v) {
                rec->transparency = v;
                vi->MarkModified(kVIModifiedMask);
            }
            return mgNoErr;
        }
        default: return mgNotSupported;  // served by a subsystem not built here yet
    }
}

bool InRange(uint32_t selector) {
    return selector >= kFirst && selector <= kLast;
}

}  // namespace

// Returns the same number for a VI until ForgetVIIdentity is called, because an existing cookie is
// looked up before a new one is made. Zero stands for failure.
uint32_t VIIdentifier(VirtualInstrument* vi) {
    CookieJar<VirtualInstrument*>& jar = IdJar();
    if (!jar.IsValid() && jar.Create() != mgNoErr)
        return 0;
    if (MagicCookie_t const id = jar.FindCookie(vi))
        return id;
    return jar.NewCookie(vi);
}

// Must run before the VI's address can be used again; otherwise a new VI at that address would
// inherit the old identifier and count as pinned. Unlike Unpin, it drops the map entry without
// releasing the reference. An unused jar is left alone and not created.
void ForgetVIIdentity(VirtualInstrument* vi) {
    CookieJar<VirtualInstrument*>& jar = IdJar();
    if (jar.IsValid())
        if (MagicCookie_t const id = jar.FindCookie(vi))
            jar.DisposeCookie(id);
    visKeptInMemory().erase(vi);
}

bool VIIsPinned(VirtualInstrument* vi) {
    return visKeptInMemory().count(vi) != 0;
}

// The order of tests sets which result wins: missing data succeeds even for a bad selector, and a
// refused selector gives its own error even when the reference is null.
MgErr VIGetAttribute(VIRef* ref, uint32_t selector, void* data, unsigned char*) {
    if (!data)
        return mgNoErr;
    if (!InRange(selector))
        return BadSelector("ViroGetAttribute", selector);
    // InRange has to pass first, as the difference is used as an index without a further check.
    Answer const a = kGetAnswers[selector - kFirst];
    if (a == Answer::NotAvailable)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ViroGetAttribute: unsupported selector: " << static_cast<unsigned long>(selector);
    if (a == Answer::BadSelector)
        return BadSelector("ViroGetAttribute", selector);
    if (a != Answer::Handler)
        return Answered(a);
    VirtualInstrument* const vi = ref ? ref->vi : nullptr;
    if (!vi)
        return kViroBadRefErr;
    // The table has already spoken, so 512 and 536 stand in kEmbeddedGets without effect here;
    // they matter for sets, which use the same list.
    if (EmbeddedPanel(vi)) {
        if (In(kEmbeddedGets, selector)) {
            *static_cast<uint8_t*>(data) = 0;
            return mgNoErr;
        }
        if (selector == 534) {
            *static_cast<uint8_t*>(data) = 1;
            return mgNoErr;
        }
    }
    // Flag rows are tried before GetOther, so a case there for a selector that has a row would not
    // be reached.
    if (FlagRow const* row = FindFlagRow(selector)) {
        bool const any = (ReadWord(vi, row->word) & row->mask) != 0;
        *static_cast<uint8_t*>(data) = (row->inverted ? !any : any) ? 1 : 0;
        return mgNoErr;
    }
    return GetOther(ref, vi, selector, data);
}

// Unlike a get, a set tests the selector first and the data last, so a refused selector or a null
// reference is reported even when there is no data.
MgErr VISetAttribute(VIRef* ref, uint32_t selector, void* data, unsigned char*, DSHeader*) {
    if (!InRange(selector))
        return BadSelector("VISetAttribute", selector);
    VirtualInstrument* const vi = ref ? ref->vi : nullptr;
    // Comes before the table so that the embedded error wins: 512 fails with it here, while a VI
    // that is not embedded gets kVIPropNotAvailableErr.
    if (vi && EmbeddedPanel(vi) && (In(kEmbeddedGets, selector) || In(kEmbeddedSetsExtra, selector)))
        return kVIPropEmbeddedPanelErr;
    Answer const a = kSetAnswers[selector - kFirst];
    if (a == Answer::BadSelector)
        return BadSelector("VISetAttribute", selector);
    if (a != Answer::Handler)
        return Answered(a);
    if (!vi)
        return kViroBadRefErr;
    if (!data)
        return mgNoErr;
    // The datum of a flag is one byte, and any nonzero value counts as true.
    if (FlagRow const* row = FindFlagRow(selector))
        return SetFlag(vi, *row, *static_cast<uint8_t*>(data) != 0);
    return SetOther(ref, vi, selector, data);
}
