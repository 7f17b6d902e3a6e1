/*
 * Adds a kind name to the identity of the I/O base and carries it through the flat, saved, hashed,
 * copied and compared forms. The base handles the class name in the saved form, hash and sorting,
 * and the methods here add the kind name to its result. Whatever changes the kind name must drop
 * the cached hash, which covers it. RIDoCmpCore looks at the names first and turns to the class
 * queries where they do not settle the matter.
 */
#include "typedesc/refnum/TDUserDefinedRIDo.h"

#include <new>

#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDRIDoClassQueries.h"

namespace {

constexpr uint32_t kKindWordSize = 2;
constexpr int32_t kCmpFlagStrict = 0x4;
// The class kinds of the object managers that relax the comparison.
constexpr int32_t kClassKindAny = 1;
constexpr int32_t kClassKindRelated = 2;

TDUserDefinedRIDoImp const* AsUserDefined(TDOMIdImp const* id) {
    return id && id->IsUserDefinedRIDo() ? static_cast<TDUserDefinedRIDoImp const*>(id) : nullptr;
}

constexpr RIDoKind kUserDefinedKinds[] = {20, 21, 29};

}  // namespace

TDUserDefinedRIDoImp::TDUserDefinedRIDoImp(RIDoKind kind, char const* kindName, char const* ioClass)
    : TDIOBaseRIDoImp(kind, ioClass) {
    // A constructor cannot return an error, so a name that cannot be stored ends as no name;
    // callers who must know use TDUserDefinedRIDoKind::New.
    if (m_kindName.Set(kindName) != mgNoErr)
        m_kindName.Clear();
}

TDUserDefinedRIDoImp::~TDUserDefinedRIDoImp() = default;

TDOMIdImpPtr TDUserDefinedRIDoImp::NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version) {
    auto const* p = reinterpret_cast<uint8_t const*>(flat) + kKindWordSize;
    uint8_t const* kindName = nullptr;
    uint32_t kindLength = 0;
    uint8_t const* ioClass = nullptr;
    uint32_t classLength = 0;
    // The first read moves p on to the class name, so the two reads cannot change places. Both
    // finish before anything is allocated.
    if (!ReadFlatRIDoName(&p, end, &kindName, &kindLength) || !ReadFlatRIDoName(&p, end, &ioClass, &classLength))
        return TDOMIdImpPtr();
    auto* const id = new (std::nothrow) TDUserDefinedRIDoImp(flat, version);
    // Owns the identity from here on, so the early return below releases it when a name cannot be
    // stored.
    TDOMIdImpPtr held(id);
    if (!id || id->SetFlatIOClass(ioClass, classLength) != mgNoErr ||
        id->m_kindName.Set(kindName, kindLength) != mgNoErr)
        return TDOMIdImpPtr();
    return held;
}

TDOMIdImpPtr TDUserDefinedRIDoImp::ForSaved(RIDoKind kind) {
    return TDOMIdImpPtr(new (std::nothrow) TDUserDefinedRIDoImp(kind, nullptr, nullptr));
}

MgErr TDUserDefinedRIDoImp::SetUserDefinedKind(char const* kindName) {
    InvalidateHash();
    return m_kindName.Set(kindName);
}

int32_t TDUserDefinedRIDoImp::GetFlatTDSize(uint32_t version) const {
    return TDIOBaseRIDoImp::GetFlatTDSize(version) + static_cast<int32_t>(m_kindName.PaddedSize());
}

MgErr TDUserDefinedRIDoImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const {
    // The size grows by the kind name even when the base fails; the base's error is still
    // returned.
    MgErr const err = TDIOBaseRIDoImp::GetFlatSizeForSaving(size, writer);
    *size += static_cast<int32_t>(m_kindName.PaddedSize());
    return err;
}

uint32_t TDUserDefinedRIDoImp::GetHashValue() const {
    return CachedHash([this] { return BaseHash() + m_kindName.Hash(); });
}

bool TDUserDefinedRIDoImp::IsSameAs(TDOMIdImp const& other) const {
    if (&other == this)
        return true;
    TDUserDefinedRIDoImp const* const o = AsUserDefined(&other);
    return o && TDIOBaseRIDoImp::IsSameAs(other) && m_kindName == o->m_kindName;
}

TDOMIdImpPtr TDUserDefinedRIDoImp::CloneOrCheckOut() const {
    // The copy is rebuilt from the kind and the two names, so any field added to this class must
    // be passed on here too. Null when New fails.
    return TDUserDefinedRIDoKind::New(GetRIDoKind(), GetUserDefinedKind(), GetIOClass());
}

TDOMIdImpPtr TDUserDefinedRIDoImp::CheckIn() const {
    return InternRIDo(*this, [this] { return CloneOrCheckOut(); });
}

uint8_t* TDUserDefinedRIDoImp::MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const {
    // Calls the root's version, not the I/O base's, because the kind name must come between the
    // kind word and the class: the kind is at 0, the kind name at 2, and the class starts where
    // WriteFlat of the kind name ended.
    uint8_t* const block = TDOMIdImp::MakeFlatTD(buffer, allocate, version);
    if (block)
        IOClass().WriteFlat(m_kindName.WriteFlat(block + kKindWordSize));
    return block;
}

MgErr TDUserDefinedRIDoImp::FlattenRIDoPartsForSaving(TDDataWriter* writer) const {
    // The class goes out before the kind name, and ConstructRIDo reads them in the same order;
    // change both together.
    if (MgErr err = TDIOBaseRIDoImp::FlattenRIDoPartsForSaving(writer))
        return err;
    m_kindName.WriteSaved(writer);
    return writer->GetError();
}

MgErr TDUserDefinedRIDoImp::ConstructRIDo(TDDataReader* reader) {
    // Done before reading, since a read that fails midway may already have replaced the class
    // name.
    InvalidateHash();
    if (MgErr err = TDIOBaseRIDoImp::ConstructRIDo(reader))
        return err;
    m_kindName.ReadSaved(reader);
    return reader->GetError();
}

int32_t TDUserDefinedRIDoImp::CompareForSorting(TDOMIdImp const* other) const {
    // The kind name only breaks ties that the base leaves.
    if (int32_t const d = TDIOBaseRIDoImp::CompareForSorting(other))
        return d;
    TDUserDefinedRIDoImp const* const o = AsUserDefined(other);
    return o ? m_kindName.Compare(o->m_kindName) : 0;
}

// Returns 0 for compatible identities. The kind names must agree, ignoring case, before the
// classes count at all; "Abc" and "ABC" go on, while "Abc" and "Abd" end as incompatible whatever
// their classes.
int32_t TDUserDefinedRIDoImp::RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const {
    TDUserDefinedRIDoImp const* const o = AsUserDefined(other);
    if (!o || !m_kindName.EqualNoCase(o->m_kindName))
        return kRIDoCmpIncompatible;
    TDROMId const mine = RIDoHandleOf(this);
    // A class kind of 1 on this side accepts every class on the other, unless bit 0x4 is set. Only
    // this side is asked, so the result can depend on which identity is compared with which.
    if (!(flags & kCmpFlagStrict) && TDRIDoUserDefinedClassKind(mine) == kClassKindAny)
        return 0;
    if (HasIOClass() && o->HasIOClass()) {
        if (IOClass().EqualNoCase(o->IOClass()))
            return 0;
        // Tests the whole value, not the bit: 0x4 alone ends here, while 0x2004 still reaches the
        // relation query below.
        if (flags == kCmpFlagStrict)
            return kRIDoCmpIncompatible;
        bool const related = TDRIDoUserDefinedClassKind(mine) == kClassKindRelated &&
                             TDRIDoUserDefinedClassesRelated(mine, RIDoHandleOf(o));
        return related ? 0 : kRIDoCmpIncompatible;
    }
    // At least one side has no class here. Two empty classes match; a class with text on one side
    // only does not.
    bool const mineEmpty = IOClass().Length() == 0;
    bool const theirsEmpty = o->IOClass().Length() == 0;
    return mineEmpty != theirsEmpty ? kRIDoCmpIncompatible : 0;
}

bool TDUserDefinedRIDoImp::IsUserDefinedKind(uint32_t kind) {
    return kind == 20 || kind == 21 || kind == 29 || kind == 2000;
}

TDOMIdImpPtr TDUserDefinedRIDoKind::New(uint32_t kind, char const* kindName, char const* ioClass) {
    // Starts without names and sets them afterwards, because the setters report the failures that
    // the constructor swallows. A failed allocation leaves ud null, which is tested first.
    TDOMIdImpPtr id(new (std::nothrow) TDUserDefinedRIDoImp(static_cast<RIDoKind>(kind), nullptr, nullptr));
    auto* const ud = static_cast<TDUserDefinedRIDoImp*>(id.get());
    if (!ud || ud->SetUserDefinedKind(kindName) != mgNoErr || ud->SetIOClass(ioClass) != mgNoErr)
        return TDOMIdImpPtr();
    return id;
}

void RegisterTDUserDefinedRIDoKinds() {
    RegisterTDOMIdKinds<TDUserDefinedRIDoImp>(kUserDefinedKinds);
}
