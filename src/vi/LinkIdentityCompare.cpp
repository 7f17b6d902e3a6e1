// Equality and orders of link identities: one equality and one ordering
// routine, steered by flags.
#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/text/ZbString.h"
#include "vi/LinkIdentity.h"
#include "vi/LinkIdentityInstance.h"

namespace {

using Instance = LinkIdentity::LIInstance;

// With no flag set, names, context and path all count; each flag takes one part out, or narrows
// the names to the last segment.
enum : uint32_t {
    kNoPath = 0x1,       // the path is left out
    kSimpleName = 0x10,  // only the last segment is compared
    kNoContext = 0x100   // the context is left out
};

// Null stands for an empty name list, which the two routines below must tell apart from a segment
// of length zero.
ConstPStr LastSegment(Instance const* i) {
    int32_t const count = i->Names().Count();
    return count > 0 ? i->Names().Get(count - 1) : nullptr;
}

// Two missing segments are equal; a missing one never equals a present one, not even an empty
// string.
bool SameLastSegment(Instance const* a, Instance const* b) {
    ConstPStr const x = LastSegment(a);
    ConstPStr const y = LastSegment(b);
    return x && y ? PStrCaseEqual(x, y) != 0 : x == y;
}

// Ignores case and puts a missing segment before any present one, so it returns 0 in the same
// cases as SameLastSegment does for missing segments.
int32_t OrderLastSegment(Instance const* a, Instance const* b) {
    ConstPStr const x = LastSegment(a);
    ConstPStr const y = LastSegment(b);
    if (x && y)
        return PStrCaseCmp(x, y);
    return x ? 1 : y ? -1 : 0;
}

// Addresses compared whole: their difference would not fit 32 bits.
int32_t OrderContexts(ZBContext const* a, ZBContext const* b) {
    auto const x = reinterpret_cast<uintptr_t>(a);
    auto const y = reinterpret_cast<uintptr_t>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Tests names, context and path in turn and stops at the first difference. An empty side makes the
// result false, even when both are empty.
bool Equal(LinkIdentity const& a, LinkIdentity const& b, uint32_t flags) {
    Instance const* const x = a.Instance();
    Instance const* const y = b.Instance();
    if (!x || !y)
        return false;
    // One shared instance settles it at once. Different instances prove nothing: they may differ
    // only in letter case, or in a part the flags leave out.
    if (x == y)
        return true;
    if (flags & kSimpleName ? !SameLastSegment(x, y) : !x->Names().EqualNoCase(y->Names()))
        return false;
    if (!(flags & kNoContext) && x->Context() != y->Context())
        return false;
    return (flags & kNoPath) || FPathCmp(x->PathOf(), y->PathOf()) == 0;
}

// The first part that differs decides: names, then context, then path. The -1 for an empty side
// comes back whichever side is empty, so callers that need a true order must deal with empty
// identities first.
int32_t Order(LinkIdentity const& a, LinkIdentity const& b, uint32_t flags) {
    Instance const* const x = a.Instance();
    Instance const* const y = b.Instance();
    if (!x || !y)
        return -1;
    if (x == y)
        return 0;
    // The conditional picks the comparison and its result becomes d; 0 means a tie and falls
    // through to the next part.
    if (int32_t const d = flags & kSimpleName ? OrderLastSegment(x, y) : x->Names().CompareNoCase(y->Names()))
        return d;
    // Contexts are ordered by address, so this order is stable within a run but means nothing in
    // stored data.
    if (!(flags & kNoContext))
        if (int32_t const d = OrderContexts(x->Context(), y->Context()))
            return d;
    return flags & kNoPath ? 0 : FPathCmpLexical(x->PathOf(), y->PathOf());
}

}  // namespace

bool operator==(LinkIdentity const& a, LinkIdentity const& b) {
    return Equal(a, b, kNoPath);
}

bool operator<(LinkIdentity const& a, LinkIdentity const& b) {
    // Compare answers -1 for two empty identities and for either order of an empty and a filled
    // one. Passed on, that would make each less than the other and break ordered containers. Here
    // empty < filled is true, while filled < empty and empty < empty are false.
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() && !b.IsEmpty();
    return a.Compare(b) < 0;
}

int32_t LinkIdentity::Compare(LinkIdentity const& other) const {
    return Order(*this, other, kNoPath);
}

int32_t LinkIdentity::CompareSimpleName(LinkIdentity const& other) const {
    return Order(*this, other, kNoPath | kSimpleName);
}

int32_t LinkIdentity::CompareSimpleNameAndPath(LinkIdentity const& other) const {
    return Order(*this, other, kSimpleName);
}

int32_t LinkIdentity::CompareWithPath(LinkIdentity const& other) const {
    return Order(*this, other, 0);
}

// The first test ignores case and is cheap to fail; the second then rejects names such as
// "Main.vi" against "MAIN.VI". Two empty identities are not the same spelling, since
// CompareWithPath gives -1 for them.
bool LinkIdentity::IsSameSpelling(LinkIdentity const& other) const {
    return CompareWithPath(other) == 0 && GetName() == other.GetName();
}

bool LinkIdentity::MatchSimpleNameAndPath(LinkIdentity const& other) const {
    return Equal(*this, other, kSimpleName | kNoContext);
}

// The contexts must be compared here because MatchSimpleNameAndPath leaves them out; without that
// test an identity would match itself.
bool LinkIdentity::IsSameFileInOtherContext(LinkIdentity const& other) const {
    return m_instance && other.m_instance && GetContext() != other.GetContext() && MatchSimpleNameAndPath(other);
}

// Sorted lists ------------------------------------------------------------------------------------

namespace {

// List elements are themselves pointers, so a callback receives a pointer to a pointer and both
// levels are followed.
LinkIdentity const& At(void const* element) {
    return **static_cast<LinkIdentity const* const*>(element);
}

// The file name of the identity's path; its simple name without a path.
ConstPStr FileName(LinkIdentity const& id) {
    // A Pascal string of length zero, so that callers can read the length byte without testing for
    // null.
    static unsigned char const kNone[1] = {0};
    ConstPStr const last = id.GetPath() ? FLastNamePtr(id.GetPath()) : nullptr;
    ConstPStr const name = last ? last : id.GetSimpleName();
    return name ? name : kNone;
}

// Bytes of two Pascal strings, their length bytes first, compared ignoring
// case, never past the shorter one.
int32_t CompareBytesNoCase(ConstPStr a, ConstPStr b, int32_t n) {
    int32_t const within = (a[0] < b[0] ? a[0] : b[0]) + 1;
    for (int32_t i = 0; i < n && i < within; ++i)
        if (int32_t const d = ToLower(a[i]) - ToLower(b[i]))
            return d;
    return 0;
}

}  // namespace

// Differing contexts give -1 in both argument orders, so the result orders identities only within
// one context.
extern "C" int32_t IdentCompareNameForSearchEx(void const* a, void const* b, void*) {
    LinkIdentity const& x = At(a);
    LinkIdentity const& y = At(b);
    return x.GetContext() != y.GetContext() ? -1 : x.Compare(y);
}

extern "C" int32_t IdentCompareNameForCtlSearchEx(void const* a, void const* b, void*) {
    LinkIdentity const& x = At(a);
    LinkIdentity const& y = At(b);
    if (x.GetContext() != y.GetContext())
        return -1;
    ConstPStr const p = FileName(x);
    ConstPStr const q = FileName(y);
    // For "Gauge.ctl" and "Gauge.ctx" the longer length is 9, so n is 6: the length byte and
    // "Gauge", which makes them equal. Against "Dial.ctl" the length bytes 9 and 8 already decide.
    // Two names of 3 characters give n 4 and are compared to their end.
    int32_t const longer = p[0] > q[0] ? p[0] : q[0];
    // The length byte and all but the last four characters (the extension);
    // names too short for that compare whole.
    int32_t const n = longer > 4 ? longer - 3 : longer + 1;
    return CompareBytesNoCase(p, q, n);
}

// The list must already be sorted by this same callback, or the binary search can miss an entry
// that is there.
int32_t IdentSearchByName(GenericList<LinkIdentity const*> const& list, LinkIdentity const& id) {
    // The key is passed as the address of a pointer, so that it has the shape of a list element
    // and At can read both sides alike.
    LinkIdentity const* const key = &id;
    return list.BSearch(&key, IdentCompareNameForSearchEx, nullptr);
}

// Needs a list sorted by file name; one sorted for IdentSearchByName has another order.
int32_t IdentSearchByFileName(GenericList<LinkIdentity const*> const& list, LinkIdentity const& id) {
    LinkIdentity const* const key = &id;
    return list.BSearch(&key, IdentCompareNameForCtlSearchEx, nullptr);
}

template <>
char const* const GenericList<LinkIdentity const*>::s_reportFile = "linker/LinkIdentity";
