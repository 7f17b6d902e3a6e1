/*
 * Implements the descriptor of a function signature: the inherited element list, a list of 16-bit
 * thrall entries matched to the elements by index, a map from element index to thrall values, two
 * flag words and a two-word time stamp. The hash, IsSameAs and the copies made for cloning and
 * check-in take in all of these, so a new field has to be added to each. Every setter clears the
 * cached hash before it touches a field. CmpTD answers with difference bits, CompareForSorting
 * with an order, and the data operations only report and refuse, as a signature has no data.
 */
#include "typedesc/container/TDFunction.h"

#include <algorithm>
#include <new>

#include "manager/format/PrintfEntry.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDUtility.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDFunction";
constexpr int32_t kCmpCountDiffers = 0x1000;
constexpr int32_t kCmpSignatureDiffers = 0x2000;
// Options: compare the thrall entries in these bits only, and neither the
// descriptor flags nor the header flags.
constexpr int32_t kCmpLooseSignature = 0x20;
constexpr uint16_t kLooseThrallBits = 0x9100;
constexpr int32_t kCmpEltOptionsCleared = 0x400000 | 0x40000;
constexpr int32_t kCmpStopBits = 0x1340;
constexpr uint32_t kMaxTextLength = 255;

void ReportNoData(int line, char const* text) {
    DebugStream(kModule, line, _rcsid_, kDWarn) << text;
}

// Sign-extends, so 0xFFFF counts as -1 and sorts before 0; the hash and the sort order both read
// the 16-bit fields this way.
int32_t Signed(uint16_t v) {
    return static_cast<int16_t>(v);
}

// Turns a failed allocation into mFullErr, with the list left as it was; at must be an iterator
// into this same list.
template <class List>
MgErr Grown(List& list, typename List::iterator at, uint16_t value) {
    try {
        list.insert(at, value);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

}  // namespace

TDFunctionImp::TDFunctionImp(uint16_t flags, uint16_t headerFlags, ThrallList const& entries, EltList const& elts,
                             TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
    : TDMultiContainerImp(elts, name, typedefAttr),
      m_entries(entries),
      m_sigFlags(flags),
      m_headerFlags(headerFlags & kHeaderFlagsMask) {}

void TDFunctionImp::SetFlags(uint16_t flags) {
    InvalidateHash();
    m_sigFlags = flags;
}

void TDFunctionImp::SetHeaderFlags(uint16_t flags) {
    InvalidateHash();
    // The constructor applies the same mask, so bits outside it never reach the hash or a
    // comparison.
    m_headerFlags = flags & kHeaderFlagsMask;
}

void TDFunctionImp::SetHeaderFlag(uint16_t bit, int32_t on) {
    SetHeaderFlags(on ? m_headerFlags | bit : m_headerFlags & ~bit);
}

void TDFunctionImp::GetTimeStamp(uint32_t* first, uint32_t* second) const {
    if (first)
        *first = m_time[0];
    if (second)
        *second = m_time[1];
}

void TDFunctionImp::SetTimeStamp(uint32_t first, uint32_t second) {
    InvalidateHash();
    m_time[0] = first;
    m_time[1] = second;
}

MgErr TDFunctionImp::AppendThrallEntry(uint16_t value) {
    return InsertThrallEntry(value, GetNumThrallEntries());
}

MgErr TDFunctionImp::InsertThrallEntry(uint16_t value, uint32_t i) {
    InvalidateHash();
    // An index equal to the size is allowed and appends; anything larger must be refused before
    // the iterator is formed.
    if (i > m_entries.size())
        return mgArgErr;
    return Grown(m_entries, m_entries.begin() + i, value);
}

MgErr TDFunctionImp::SetThrallEntry(uint16_t value, uint32_t i) {
    InvalidateHash();
    if (i >= m_entries.size())
        return mgArgErr;
    m_entries[i] = value;
    return mgNoErr;
}

MgErr TDFunctionImp::RemoveThrallEntry(uint32_t i) {
    InvalidateHash();
    if (i >= m_entries.size())
        return mgArgErr;
    m_entries.erase(m_entries.begin() + i);
    return mgNoErr;
}

MgErr TDFunctionImp::RemoveAllThrallEntries() {
    InvalidateHash();
    // Swapping with a temporary frees the storage, which clear() would keep.
    ThrallList().swap(m_entries);
    return mgNoErr;
}

// Counts the bytes the thrall lists take when saved: one end mark per element plus one per value.
// Lists keyed past the last element are left out: with 3 elements, two values under key 0 and one
// under key 7, the total is 3 + 2 = 5.
uint32_t TDFunctionImp::ThrallTotal() const {
    auto total = static_cast<uint32_t>(m_elts.size());
    for (auto const& [key, values] : m_thralls) {
        if (key < m_elts.size())
            total += static_cast<uint32_t>(values.size());
    }
    return total;
}

MgErr TDFunctionImp::AddThrall(uint16_t i, uint16_t value) {
    InvalidateHash();
    // The saved form stores value + 1 in a byte, 0 ending each list, and
    // counts the bytes in 16 bits.
    if (value >= kMaxThrallValue)
        return mgArgErr;
    // Looks the key up with count first, because operator[] would create an empty list even for a
    // value refused below, and an empty list changes both hash and identity. A value already
    // present is a success without change.
    ThrallList* const found = m_thralls.count(i) ? &m_thralls[i] : nullptr;
    if (found && std::find(found->begin(), found->end(), value) != found->end())
        return mgNoErr;
    // Keeps the total at 65535 or less after the append: 65530 elements with 5 values are full. A
    // key past the last element is not limited, as ThrallTotal leaves it out.
    if (i < m_elts.size() && ThrallTotal() >= UINT16_MAX)
        return mgArgErr;
    try {
        m_thralls[i].push_back(value);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

// Both ends come back null when the index has no values. Otherwise they point into the map's own
// list and hold only until that list is changed or removed.
void TDFunctionImp::GetThralls(uint16_t i, uint16_t const** begin, uint16_t const** end) const {
    auto const found = m_thralls.find(i);
    bool const has = found != m_thralls.end() && !found->second.empty();
    if (begin)
        *begin = has ? found->second.data() : nullptr;
    if (end)
        *end = has ? found->second.data() + found->second.size() : nullptr;
}

void TDFunctionImp::ClearThrallMap() {
    InvalidateHash();
    m_thralls.clear();
}

MgErr TDFunctionImp::CopyThrallMap(TDR const& from) {
    InvalidateHash();
    // Replaces the map rather than merging into it; a null handle or a descriptor of another kind
    // empties it.
    auto const* f = dynamic_cast<TDFunctionImp const*>(from.GetTDImpPtr().get());
    try {
        m_thralls = f ? f->m_thralls : ThrallMap();
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

// Builds a length-prefixed string, so text needs room for 256 bytes. Values 3 and 5 under key 2
// give "2[3 5 ]", and the next key follows without a separator.
void TDFunctionImp::GetThrallMapText(unsigned char* text) const {
    if (!text)
        return;
    text[0] = 0;
    unsigned char part[256];
    auto const add = [&](char const* format, int32_t value) {
        PPrintf(part, reinterpret_cast<unsigned char const*>(format), value);
        // Cuts the piece to what still fits: at length 250 only 5 more characters are taken, so
        // the length byte cannot wrap.
        uint32_t const room = kMaxTextLength - text[0];
        uint32_t const n = std::min<uint32_t>(part[0], room);
        std::copy(part + 1, part + 1 + n, text + 1 + text[0]);
        text[0] = static_cast<unsigned char>(text[0] + n);
    };
    for (auto const& [key, values] : m_thralls) {
        add("%d[", key);
        for (uint16_t const v : values)
            add("%d ", Signed(v));
        add("]", 0);
    }
}

uint32_t TDFunctionImp::ComputeHash() const {
    uint32_t h = TDMultiContainerImp::ComputeHash() + static_cast<uint32_t>(Signed(m_sigFlags)) +
                 static_cast<uint32_t>(Signed(m_headerFlags)) + m_time[0] + m_time[1];
    // The rotation grows with each item, which makes order count: starting from 0, entries 1, 2
    // give 2 and then 16, while 2, 1 give 4 and then 20.
    uint32_t k = 0;
    for (uint16_t const e : m_entries)
        h = TDUtilityRotateLeft(h + static_cast<uint32_t>(Signed(e)), ++k);
    for (auto const& [key, values] : m_thralls) {
        h = TDUtilityRotateLeft(h + key, ++k);
        for (uint16_t const v : values)
            h = TDUtilityRotateLeft(h + static_cast<uint32_t>(Signed(v)), ++k);
    }
    return h;
}

bool TDFunctionImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    auto const* o = dynamic_cast<TDFunctionImp const*>(&other);
    return o && TDMultiContainerImp::IsSameAs(other) && m_sigFlags == o->m_sigFlags &&
           m_headerFlags == o->m_headerFlags && std::equal(m_time, m_time + 2, o->m_time) &&
           m_entries == o->m_entries && m_thralls == o->m_thralls;
}

TDImpPtr TDFunctionImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDFunctionImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

// The setters clear the copy's cached hash before the two lists are assigned directly. If memory
// runs out, both lists are emptied, so the copy never keeps one without the other, and no error is
// returned.
void TDFunctionImp::CopyFieldsTo(TDFunctionImp& copy) const {
    copy.SetFlags(m_sigFlags);
    copy.SetHeaderFlags(m_headerFlags);
    copy.SetTimeStamp(m_time[0], m_time[1]);
    try {
        copy.m_entries = m_entries;
        copy.m_thralls = m_thralls;
    } catch (std::bad_alloc const&) {
        copy.m_entries.clear();
        copy.m_thralls.clear();
    }
}

void TDFunctionImp::MemberCloneOrCheckOut(TDImpPtr& copy) const {
    TDMultiContainerImp::MemberCloneOrCheckOut(copy);
    // The cast is unchecked and relies on the copy being a TDFunctionImp.
    if (copy)
        CopyFieldsTo(static_cast<TDFunctionImp&>(*copy));
}

void TDFunctionImp::MemberCheckIn(TDImpPtr& copy) const {
    TDMultiContainerImp::MemberCheckIn(copy);
    if (copy)
        CopyFieldsTo(static_cast<TDFunctionImp&>(*copy));
}

int32_t TDFunctionImp::GetAlignment(int32_t) const {
    ReportNoData(__LINE__, "What's the caller doing?");
    return 0;
}

// A signature without elements counts as defined, since all_of holds for an empty list; a null
// element makes the answer 0.
int32_t TDFunctionImp::DefinedType(int32_t mode) const {
    return std::all_of(m_elts.begin(), m_elts.end(), [mode](TDImpPtr const& e) { return e && e->DefinedType(mode); })
               ? 1
               : 0;
}

MgErr TDFunctionImp::InflateDefData(void*, int32_t) const {
    ReportNoData(__LINE__, "InflateDefData makes no sense on a function TD!");
    return mgArgErr;
}

int32_t TDFunctionImp::DeflateData(void*, void*, int32_t) const {
    ReportNoData(__LINE__, "DeflateData makes no sense on a function TD!");
    return 0;
}

int32_t TDFunctionImp::ShrinkData(void*, void*, int32_t) const {
    ReportNoData(__LINE__, "ShrinkData makes no sense on a function TD!");
    return 0;
}

int32_t TDFunctionImp::ReadData(BinDataReader*, void*, int32_t, int32_t* err) const {
    ReportNoData(__LINE__, "ReadData makes no sense on a functions TD!");
    // The return value is no error code here, so the error goes out through err, which may be
    // null.
    if (err)
        *err = mgArgErr;
    return 0;
}

MgErr TDFunctionImp::CopyData(void const*, void*, int32_t, ZBContext*) const {
    ReportNoData(__LINE__, "CopyData makes no sense on a function TD!");
    return mgArgErr;
}

MgErr TDFunctionImp::CopyDataConvertCore(TDImp const*, void const*, void*, int32_t) const {
    ReportNoData(__LINE__, "CopyDataConvert makes no sense on a function TD!");
    return mgArgErr;
}

MgErr TDFunctionImp::ResetToDefaultData(void*) const {
    ReportNoData(__LINE__, "ResetToDefaultData makes no sense on a function TD!");
    return mgArgErr;
}

// Returns 0 for a match within the options, otherwise difference bits. A different kind, a time
// stamp on one side only or unequal element counts end the comparison at once; later differences
// are collected.
int32_t TDFunctionImp::CmpTD(TDImp const* other, int32_t options) const {
    auto const* o = dynamic_cast<TDFunctionImp const*>(other);
    if (!o || HasTimeStamp() != o->HasTimeStamp())
        return kCmpTypeDiffers;
    if (m_elts.size() != o->m_elts.size())
        return kCmpCountDiffers;
    int32_t r = 0;
    bool const loose = (options & kCmpLooseSignature) != 0;
    // The checked-in bit is masked out, so a private clone still matches its checked-in twin.
    if (!loose && (((m_flags ^ o->m_flags) & ~kTDCheckedIn) || m_headerFlags != o->m_headerFlags))
        r |= kCmpSignatureDiffers;
    if (m_sigFlags != o->m_sigFlags)
        r |= kCmpSignatureDiffers;
    uint16_t const mask = loose ? kLooseThrallBits : 0xFFFF;
    // Entries beyond the element count are not compared. In the loose form 0x0001 and 0x0002
    // match, as they differ outside 0x9100, while 0x0100 and 0 do not.
    for (size_t i = 0; i < m_elts.size(); ++i) {
        if ((GetThrallEntry(static_cast<uint32_t>(i)) ^ o->GetThrallEntry(static_cast<uint32_t>(i))) & mask)
            r |= kCmpSignatureDiffers;
    }
    // kCmpLooseSignature is not among the cleared bits, so it is passed on to the elements.
    int32_t const eltOptions = options & ~kCmpEltOptionsCleared;
    // A signature difference (0x2000) is not a stop bit, so the elements are still compared after
    // one. A null element on either side, or on both, counts as a type difference.
    for (size_t i = 0; i < m_elts.size() && !(r & kCmpStopBits); ++i) {
        TDImpPtr const& a = m_elts[i];
        TDImpPtr const& b = o->m_elts[i];
        r |= a && b ? CmpTDs(a.get(), b.get(), eltOptions) : kCmpTypeDiffers;
    }
    return r;
}

int32_t TDFunctionImp::CompareForSorting(TDImp const* other) const {
    auto const* o = dynamic_cast<TDFunctionImp const*>(other);
    // Another kind gives 0, which means not ordered here rather than equal.
    if (!o)
        return 0;
    if (int32_t const d = Signed(m_sigFlags) - Signed(o->m_sigFlags))
        return d;
    if (int32_t const d = Signed(m_headerFlags) - Signed(o->m_headerFlags))
        return d;
    // These are full 32-bit values, whose difference may not fit an int32_t: 0xFFFFFFFF minus 0
    // would come out as -1. The 16-bit fields can be subtracted without overflow.
    for (int i = 0; i < 2; ++i) {
        if (m_time[i] != o->m_time[i])
            return m_time[i] > o->m_time[i] ? 1 : -1;
    }
    if (int32_t const d = TDMultiContainerImp::CompareForSorting(other))
        return d;
    // Shorter lists sort first; past this test the sizes are equal, so the loop's index is valid
    // in both.
    if (int32_t const d = static_cast<int32_t>(m_entries.size()) - static_cast<int32_t>(o->m_entries.size()))
        return d;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (int32_t const d = Signed(m_entries[i]) - Signed(o->m_entries[i]))
            return d;
    }
    return 0;
}
