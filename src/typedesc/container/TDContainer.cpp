/*
 * Implements the descriptors that hold other descriptors, either a single element or an ordered
 * list. Edits adopt the element they are given, so a private one is cloned before it is stored,
 * and call InvalidateHash or EltsChanging because the hash is built from the elements. Saving
 * writes the elements before their container, which then refers to them by index, and reading
 * restores them through ReadElement. Flat descriptors instead nest the elements one after another,
 * with offsets handed from one to the next. Hashing, comparison, copying and traversal recurse
 * through the same elements.
 */
#include "typedesc/container/TDContainer.h"

#include <algorithm>
#include <new>

#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "typedesc/container/TDContainerSaved.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDTraverse.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDContainer";

// The element as a container keeps it: a checked-in one as it is, a private
// one cloned, so that no container shares a private descriptor with its
// caller. Null when the clone cannot be made.
TDImpPtr Adopted(TDImpPtr const& elt) {
    return elt->IsCheckedIn() ? elt : CloneTD(elt.get());
}

void ReportInvalid(char const* text) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << text;
}

// Flat sizes add up to one past the largest flat descriptor and no further,
// so that no sum of nested elements wraps around.
uint32_t AddFlatSize(uint32_t a, uint32_t b) {
    // The sum is taken in 64 bits because a 32-bit one could wrap before the cap applies:
    // 0xFFFFFFFF + 2 would become 1 and pass for a small size.
    return static_cast<uint32_t>(std::min<uint64_t>(kFlatTDMaxSize + 1, static_cast<uint64_t>(a) + b));
}

// Copies the elements into the fresh copy, cloned or checked in.
template <class Copy>
void CopyElts(TDMultiContainerImp::EltList const& from, TDMultiContainerImp::EltList& to, Copy copy) {
    // The copy may already hold elements, so they are dropped first. Null source elements are left
    // out, which moves later ones down: {A, null, B} gives a list of two.
    to.clear();
    to.reserve(from.size());
    for (TDImpPtr const& elt : from) {
        if (elt)
            to.push_back(copy(elt.get()));
    }
}

// kTDSkipParts concerns only the node whose visitor returned it. Turning it into 0 here lets the
// parent go on with the next sibling, while any other nonzero result travels up and ends the whole
// walk.
int32_t EndOfWalk(int32_t r) {
    return r == kTDSkipParts ? 0 : r;
}

}  // namespace

// Typedef handling applies to one level only, so its flag is always cleared for the elements.
// Names are compared in the elements only if kCmpPartNames is set; otherwise kCmpNames is cleared
// too, even when the container itself was compared by name.
int32_t TDContainerImp::EltCmpOptions(int32_t options) {
    int32_t const elt = options & ~kCmpTypedefsHandled;
    return (options & kCmpPartNames) ? elt : elt & ~kCmpNames;
}

// ---- single container

uint32_t TDSingleContainerImp::GetFlatTDSize(uint32_t options) const {
    uint32_t const own = TDImp::GetFlatTDSize(options);
    return m_elt ? AddFlatSize(own, m_elt->GetFlatTDSize(options)) : own;
}

MgErr TDSingleContainerImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    SavedRecordSize record;
    if (record.Known(this, writer, index))
        return mgNoErr;
    record.AddBytes(OwnSavedBytes(writer ? writer->GetVersion() : 0));
    if (m_elt) {
        if (MgErr err = record.AddElement(m_elt, writer))
            return err;
    }
    return record.Finish(this, size, writer, index);
}

// Adds the element's hash to the container's own; unsigned overflow simply wraps. The result
// depends on the element, so a change of m_elt must be paired with InvalidateHash.
uint32_t TDSingleContainerImp::ComputeHash() const {
    uint32_t const h = TDImp::ComputeHash();
    return m_elt ? h + m_elt->GetHashValue() : h;
}

bool TDSingleContainerImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    if (!TDImp::IsSameAs(other))
        return false;
    auto const* o = dynamic_cast<TDSingleContainerImp const*>(&other);
    if (!o)
        return false;
    if (m_elt && o->m_elt)
        return m_elt->IsSameAs(*o->m_elt);
    // Reached when at least one element is missing: two empty containers are the same, an empty
    // and a filled one are not.
    return !m_elt && !o->m_elt;
}

// The base call fills in the copy first and may leave it null. The cast relies on the copy being
// of this container's kind. The element is cloned too, so editing the copy's element does not
// reach this one.
void TDSingleContainerImp::MemberCloneOrCheckOut(TDImpPtr& copy) const {
    TDImp::MemberCloneOrCheckOut(copy);
    if (copy && m_elt)
        static_cast<TDSingleContainerImp&>(*copy).m_elt = CloneTD(m_elt.get());
}

void TDSingleContainerImp::MemberCheckIn(TDImpPtr& copy) const {
    TDImp::MemberCheckIn(copy);
    if (copy && m_elt)
        static_cast<TDSingleContainerImp&>(*copy).m_elt = CheckInTD(m_elt.get());
}

// The element goes out before the container's own record, because FlattenTDPartsForSaving stores
// only an index for it.
MgErr TDSingleContainerImp::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    if (MgErr err = WriteElementFirst(m_elt, writer))
        return err;
    return TDImp::FlattenTDForSaving(writer, index);
}

MgErr TDSingleContainerImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    if (!m_elt)
        return bogusError;
    m_elt->FlattenIndexForSaving(writer);
    return mgNoErr;
}

MgErr TDSingleContainerImp::ConstructTD(TDDataReader* reader) {
    InvalidateHash();
    m_elt = ReadElement(reader);
    // A failed read leaves the container without an element and reports bogusError.
    return m_elt ? mgNoErr : bogusError;
}

int32_t TDSingleContainerImp::ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const {
    return ConvertElementIndices(helper, 1);
}

// A container with an element sorts after one without: 1 - 0 gives 1, 0 - 1 gives -1, and two
// empty ones compare as 0. A null other or one of another kind counts as having no element.
int32_t TDSingleContainerImp::CompareForSorting(TDImp const* other) const {
    auto const* o = dynamic_cast<TDSingleContainerImp const*>(other);
    if (!o || !m_elt || !o->m_elt)
        return (m_elt ? 1 : 0) - (o && o->m_elt ? 1 : 0);
    return CompareTDAttributes(m_elt.get(), o->m_elt.get());
}

// Visits the container before its element. The recurse predicate is asked only after the visitor
// returned 0, so a visitor can stop the descent by itself.
int32_t TDSingleContainerImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    int32_t r = visit(this, context);
    if (r == 0 && recurse(this) && m_elt)
        r = m_elt->Traverse(visit, context, recurse);
    return EndOfWalk(r);
}

MgErr TDSingleContainerImp::SetEltTDImp(TDImpPtr const& elt) {
    InvalidateHash();
    if (!elt) {
        ReportInvalid("Trying to set an invalid TD to a TDSingleContainer");
        return mgArgErr;
    }
    // The new element is adopted into a local first, so a failed clone leaves the old element in
    // place. The hash has been invalidated by then even if the call fails.
    TDImpPtr kept = Adopted(elt);
    if (!kept)
        return mFullErr;
    m_elt = std::move(kept);
    return mgNoErr;
}

TDImpPtr TDSingleContainerImp::CloneEltTD() const {
    return m_elt ? CloneTD(m_elt.get()) : TDImpPtr();
}

void TDSingleContainerImp::ClearEltTD() {
    InvalidateHash();
    m_elt = nullptr;
}

int32_t TDSingleContainerImp::ConvertBooleanElt(int32_t target) {
    // The conversion works on a local pointer, which it may redirect to another descriptor; m_elt
    // and the hash are touched only when something was converted.
    TDImpPtr part = m_elt;
    if (!part || !ConvertBooleanTDs(part, target))
        return 0;
    InvalidateHash();
    m_elt = std::move(part);
    return 1;
}

// ---- multi container

uint32_t TDMultiContainerImp::GetFlatTDSize(uint32_t options) const {
    uint32_t size = TDImp::GetFlatTDSize(options) + 2;
    for (TDImpPtr const& elt : m_elts) {
        if (elt)
            size = AddFlatSize(size, elt->GetFlatTDSize(options));
    }
    return size;
}

MgErr TDMultiContainerImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    SavedRecordSize record;
    if (record.Known(this, writer, index))
        return mgNoErr;
    // The element count is part of the record, as FlattenTDPartsForSaving writes it ahead of the
    // indices.
    record.AddCount(static_cast<int32_t>(m_elts.size()));
    record.AddBytes(OwnSavedBytes(writer ? writer->GetVersion() : 0));
    for (TDImpPtr const& elt : m_elts) {
        if (!elt)
            continue;
        if (MgErr err = record.AddElement(elt, writer))
            return err;
    }
    return record.Finish(this, size, writer, index);
}

uint32_t TDMultiContainerImp::ComputeHash() const {
    uint32_t h = TDImp::ComputeHash();
    for (size_t i = 0; i < m_elts.size(); ++i) {
        // The rotation count cycles through 0 to 31, so element 33 rotates the sum by 1 just as
        // element 1 does. A null element adds nothing but still uses up its index.
        if (m_elts[i])
            h = TDUtilityRotateLeft(h + m_elts[i]->GetHashValue(), static_cast<uint32_t>(i % 32));
    }
    return h;
}

bool TDMultiContainerImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    if (!TDImp::IsSameAs(other))
        return false;
    auto const* o = dynamic_cast<TDMultiContainerImp const*>(&other);
    if (!o || m_elts.size() != o->m_elts.size())
        return false;
    for (size_t i = 0; i < m_elts.size(); ++i) {
        TDImpPtr const& a = m_elts[i];
        TDImpPtr const& b = o->m_elts[i];
        // Two present elements are compared in depth. Otherwise the lists differ here if exactly
        // one of the two is present; two nulls match.
        if (a && b ? !a->IsSameAs(*b) : (a || b))
            return false;
    }
    return true;
}

void TDMultiContainerImp::MemberCloneOrCheckOut(TDImpPtr& copy) const {
    TDImp::MemberCloneOrCheckOut(copy);
    if (copy)
        CopyElts(m_elts, static_cast<TDMultiContainerImp&>(*copy).m_elts, CloneTD);
}

void TDMultiContainerImp::MemberCheckIn(TDImpPtr& copy) const {
    TDImp::MemberCheckIn(copy);
    if (copy)
        CopyElts(m_elts, static_cast<TDMultiContainerImp&>(*copy).m_elts, CheckInTD);
}

MgErr TDMultiContainerImp::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    for (TDImpPtr const& elt : m_elts) {
        if (MgErr err = WriteElementFirst(elt, writer))
            return err;
    }
    return TDImp::FlattenTDForSaving(writer, index);
}

MgErr TDMultiContainerImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    WriteCount(writer, static_cast<int32_t>(m_elts.size()));
    for (TDImpPtr const& elt : m_elts) {
        if (elt)
            elt->FlattenIndexForSaving(writer);
    }
    return mgNoErr;
}

// Reads the count and then that many elements, appending them to whatever the list holds.
// AppendEltTD refuses a null from ReadElement, which ends the loop with mgArgErr; elements read
// before that stay in the list.
MgErr TDMultiContainerImp::ConstructTD(TDDataReader* reader) {
    EltsChanging();
    int32_t const n = ReadCount(reader);
    if (n < 0)
        return mgArgErr;
    for (int32_t i = 0; i < n; ++i) {
        if (MgErr err = AppendEltTD(ReadElement(reader)))
            return err;
    }
    return mgNoErr;
}

int32_t TDMultiContainerImp::ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const {
    return ConvertElementIndices(helper, -1);
}

// The element count decides first, so 2 elements against 5 give -3 whatever they are. With equal
// counts the first differing pair decides, and the check above keeps the index valid in both
// lists.
int32_t TDMultiContainerImp::CompareForSorting(TDImp const* other) const {
    auto const* o = dynamic_cast<TDMultiContainerImp const*>(other);
    if (!o)
        return 0;
    if (int32_t d = GetNumElts() - o->GetNumElts())
        return d;
    for (size_t i = 0; i < m_elts.size(); ++i) {
        if (int32_t d = CompareTDAttributes(m_elts[i].get(), o->m_elts[i].get()))
            return d;
    }
    return 0;
}

int32_t TDMultiContainerImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    int32_t r = visit(this, context);
    if (r == 0) {
        if (!recurse(this))
            return 0;
        for (TDImpPtr const& elt : m_elts) {
            // A child has already turned its own kTDSkipParts into 0, so a nonzero value here
            // means the walk must end.
            if (elt && (r = elt->Traverse(visit, context, recurse)) != 0)
                break;
        }
    }
    return EndOfWalk(r);
}

// Writes the elements back to back and returns the offset just past the last one. Starting at 6
// with elements of 8 and 12 bytes, the second goes to 14 and the result is 26. An empty list
// returns at unchanged; 0 means failure, which includes a null element.
uint32_t TDMultiContainerImp::WriteFlatElts(TDIter inner, uint32_t at, uint32_t options) const {
    uint32_t off = at;
    for (TDImpPtr const& elt : m_elts) {
        TDIter const written = elt ? elt->MakeFlatTD(inner.Advance(off), 0, options) : TDIter();
        if (!written)
            return 0;
        off += FlatTDSize(written);
    }
    return off;
}

// Reads n consecutive flat elements and returns the offset behind them, or 0 on failure. Elements
// appended before a failure remain in the list, so the caller must not take 0 to mean that nothing
// changed.
uint32_t TDMultiContainerImp::AppendFlatElts(TDIter inner, uint32_t at, uint32_t n, uint32_t options,
                                             uint32_t version) {
    EltsChanging();
    uint32_t off = at;
    try {
        m_elts.reserve(m_elts.size() + n);
        for (uint32_t i = 0; i < n; ++i) {
            TDIter pos = inner.Advance(off);
            TDImpPtr elt;
            if (!ConstructEltTD(elt, &pos, options, version))
                return 0;
            m_elts.push_back(std::move(elt));
            off += FlatTDSize(pos);
        }
    } catch (std::bad_alloc const&) {
        return 0;
    }
    return off;
}

// An index out of range yields the shared null pointer, so the returned reference is valid either
// way. A reference into the list must not be kept across an insertion or removal.
TDImpPtr const& TDMultiContainerImp::GetEltTDImp(uint32_t i) const {
    return i < m_elts.size() ? m_elts[i] : gNullImpPtr;
}

TDImpPtr TDMultiContainerImp::CloneEltTD(uint32_t i) const {
    TDImpPtr const& elt = GetEltTDImp(i);
    return elt ? CloneTD(elt.get()) : TDImpPtr();
}

// Element names are Pascal strings, so the wanted name is converted once before the loop. Unnamed
// elements are passed over, and of several with the same name the lowest index wins.
int32_t TDMultiContainerImp::GetEltIndex(char const* name) const {
    if (!name)
        return -1;
    uint8_t wanted[256];
    CToPStr(name, wanted);
    for (size_t i = 0; i < m_elts.size(); ++i) {
        ConstPStr const eltName = m_elts[i] ? m_elts[i]->GetName() : nullptr;
        if (eltName && PStrCmp(eltName, wanted) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

MgErr TDMultiContainerImp::AppendEltTD(TDImpPtr const& elt) {
    EltsChanging();
    if (!elt) {
        ReportInvalid("Trying to append an invalid TD to a TDMultiContainer");
        return mgArgErr;
    }
    return InsertEltTDAt(elt, static_cast<uint32_t>(m_elts.size()));
}

MgErr TDMultiContainerImp::InsertEltTDAt(TDImpPtr const& elt, uint32_t i) {
    EltsChanging();
    // An index equal to the size is allowed and appends, which AppendEltTD relies on.
    // ReplaceEltTDAt refuses it, as there is no element to replace.
    if (!elt || i > m_elts.size())
        return mgArgErr;
    // Adopting comes before the insertion: elt may refer to a slot of this very list, which the
    // insertion can move, and a failed clone must leave the list as it was.
    TDImpPtr kept = Adopted(elt);
    if (!kept)
        return mFullErr;
    try {
        m_elts.insert(m_elts.begin() + i, std::move(kept));
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr TDMultiContainerImp::ReplaceEltTDAt(TDImpPtr const& elt, uint32_t i) {
    EltsChanging();
    if (!elt || i >= m_elts.size())
        return mgArgErr;
    TDImpPtr kept = Adopted(elt);
    if (!kept)
        return mFullErr;
    m_elts[i] = std::move(kept);
    return mgNoErr;
}

MgErr TDMultiContainerImp::RemoveEltTD(uint32_t i) {
    EltsChanging();
    if (i >= m_elts.size())
        return mgArgErr;
    m_elts.erase(m_elts.begin() + i);
    return mgNoErr;
}

MgErr TDMultiContainerImp::RemoveAllEltTDs() {
    EltsChanging();
    // Swapping with an empty temporary also gives up the list's storage, which clear() would be
    // free to keep.
    EltList().swap(m_elts);
    return mgNoErr;
}

int32_t TDMultiContainerImp::ConvertBooleanElts(int32_t target) {
    int32_t changed = 0;
    for (TDImpPtr& elt : m_elts) {
        TDImpPtr part = elt;
        if (ConvertBooleanTDs(part, target)) {
            // Called only for an element that really was converted, so a pass that changes nothing
            // does not count as an edit.
            EltsChanging();
            elt = std::move(part);
            changed = 1;
        }
    }
    return changed;
}
