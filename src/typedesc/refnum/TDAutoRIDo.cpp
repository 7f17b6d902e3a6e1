#include "typedesc/refnum/TDAutoRIDo.h"

#include <new>

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDRIDoClassQueries.h"

namespace {

constexpr uint32_t kKindWordSize = 2;
constexpr uint32_t kEntrySize = 4 + 16;
constexpr uint32_t kWordSize = 4;
constexpr uint8_t kFlagGUIDs = 0x10;
constexpr uint8_t kFlagNoGUIDs = 0x01;
// The length byte of a part of two entries and both words: a third entry
// is not looked for.
constexpr uint8_t kTwoEntriesAndWords = 0x31;
// The flat order of the keys.
constexpr int32_t kFlatKeys[] = {2, 4, 1};
constexpr int32_t kCmpNoGUIDs = 0x2;

TDAutoRIDoImp const* AsAuto(TDOMIdImp const* id) {
    return id && id->IsAutoRIDo() ? static_cast<TDAutoRIDoImp const*>(id) : nullptr;
}

// The diagram layer's answer; 1 (not alike) while it is not installed.
int32_t AutoRIDoKindCmp(TDROMId const& a, TDROMId const& b) {
    auto const cmp = GetTDServices().autoRIDoKindCmp;
    return cmp ? cmp(a, b) : 1;
}

}  // namespace

bool GUIDTable::Set(int32_t key, _TDGUID const& guid) {
    if (!IsKey(key))
        return false;
    m_guids[Slot(key)] = guid;
    return true;
}

uint32_t GUIDTable::Count() const {
    uint32_t n = 0;
    for (auto const& g : m_guids)
        n += g.has_value() ? 1 : 0;
    return n;
}

TDAutoRIDoImp::TDAutoRIDoImp(int32_t hasGUIDs, GUIDTable const& guids, int32_t aux1, int32_t aux2)
    : TDOMIdImp(kAutoRIDoKind), m_hasGUIDs(hasGUIDs), m_guids(guids), m_auxWord1(aux1), m_auxWord2(aux2) {
    if (!m_guids.Empty() && !m_hasGUIDs)
        m_hasGUIDs = 1;
}

TDAutoRIDoImp::TDAutoRIDoImp(int32_t hasGUIDs, _TDGUID const& a, _TDGUID const& b, _TDGUID const& c, int32_t aux1,
                             int32_t aux2)
    : TDOMIdImp(kAutoRIDoKind), m_hasGUIDs(hasGUIDs), m_auxWord1(aux1), m_auxWord2(aux2) {
    SetGUID(4, a);
    if (CmpGUIDs(b, mEmptyGUID) != 0)
        SetGUID(2, b);
    SetGUID(1, c);
}

TDOMIdImpPtr TDAutoRIDoImp::NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version) {
    auto const* const start = reinterpret_cast<uint8_t const*>(flat);
    if (end - start < 4 || end - start < 3 + start[2])
        return TDOMIdImpPtr();
    uint8_t const* const partEnd = start + 3 + start[2];
    auto* const id = new (std::nothrow) TDAutoRIDoImp(flat, version);
    TDOMIdImpPtr held(id);
    if (!id)
        return held;
    id->m_hasGUIDs = start[3] == kFlagGUIDs ? 1 : 0;
    uint8_t const* p = start + 4;
    if (id->m_hasGUIDs) {
        uint32_t const most = start[2] == kTwoEntriesAndWords ? 2 : 3;
        for (uint32_t n = 0; n < most && partEnd - p >= static_cast<ptrdiff_t>(kEntrySize); ++n, p += kEntrySize) {
            int32_t const key = GetALong(p);
            if (!GUIDTable::IsKey(key))
                return TDOMIdImpPtr();
            if (id->m_guids.Has(key))
                continue;
            _TDGUID guid;
            ReadFlatGUID(p + 4, &guid);
            id->m_guids.Set(key, guid);
        }
    }
    if (partEnd - p >= static_cast<ptrdiff_t>(kWordSize))
        id->m_auxWord1 = GetALong(p);
    if (partEnd - p >= static_cast<ptrdiff_t>(2 * kWordSize))
        id->m_auxWord2 = GetALong(p + kWordSize);
    return held;
}

TDOMIdImpPtr TDAutoRIDoImp::ForSaved(RIDoKind) {
    return TDOMIdImpPtr(new (std::nothrow) TDAutoRIDoImp);
}

void TDAutoRIDoImp::SetHasGUIDs(int32_t hasGUIDs) {
    InvalidateHash();
    m_hasGUIDs = hasGUIDs;
}

void TDAutoRIDoImp::SetAuxWord1(int32_t word) {
    InvalidateHash();
    m_auxWord1 = word;
}

void TDAutoRIDoImp::SetAuxWord2(int32_t word) {
    InvalidateHash();
    m_auxWord2 = word;
}

MgErr TDAutoRIDoImp::SetGUID(int32_t key, _TDGUID const& guid) {
    InvalidateHash();
    if (!m_guids.Set(key, guid))
        return mgArgErr;
    // The flat form carries GUIDs only behind the flag.
    if (!m_hasGUIDs)
        m_hasGUIDs = 1;
    return mgNoErr;
}

uint32_t TDAutoRIDoImp::FlatWordCount() const {
    return m_auxWord2 != -1 ? 2 : m_auxWord1 != -1 ? 1 : 0;
}

int32_t TDAutoRIDoImp::GetFlatTDSize(uint32_t version) const {
    return TDOMIdImp::GetFlatTDSize(version) + 2 + static_cast<int32_t>(kEntrySize * m_guids.Count()) +
           static_cast<int32_t>(kWordSize * FlatWordCount());
}

MgErr TDAutoRIDoImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const {
    if (MgErr err = TDOMIdImp::GetFlatSizeForSaving(size, writer))
        return err;
    *size += 2 + static_cast<int32_t>(kEntrySize * m_guids.Count()) + (m_hasGUIDs ? 8 : 0);
    return mgNoErr;
}

uint32_t TDAutoRIDoImp::GetHashValue() const {
    return CachedHash([this] {
        uint32_t h = TDOMIdImp::GetHashValue() + static_cast<uint32_t>(m_hasGUIDs);
        for (int32_t const key : GUIDTable::kKeys)
            if (m_guids.Has(key))
                h += HashGUID(m_guids.Get(key));
        return h + static_cast<uint32_t>(m_auxWord1) + static_cast<uint32_t>(m_auxWord2);
    });
}

bool TDAutoRIDoImp::IsSameAs(TDOMIdImp const& other) const {
    if (&other == this)
        return true;
    TDAutoRIDoImp const* const o = AsAuto(&other);
    return o && TDOMIdImp::IsSameAs(other) && m_hasGUIDs == o->m_hasGUIDs && m_auxWord1 == o->m_auxWord1 &&
           m_auxWord2 == o->m_auxWord2 && CmpGUIDs(GetGUID(4), o->GetGUID(4)) == 0 && HasGUID(2) == o->HasGUID(2) &&
           CmpGUIDs(GetGUID(2), o->GetGUID(2)) == 0 && CmpGUIDs(GetGUID(1), o->GetGUID(1)) == 0;
}

TDOMIdImpPtr TDAutoRIDoImp::CloneOrCheckOut() const {
    return TDOMIdImpPtr(new (std::nothrow) TDAutoRIDoImp(m_hasGUIDs, m_guids, m_auxWord1, m_auxWord2));
}

TDOMIdImpPtr TDAutoRIDoImp::CheckIn() const {
    return InternRIDo(*this, [this] { return CloneOrCheckOut(); });
}

uint8_t* TDAutoRIDoImp::MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const {
    uint8_t* const block = TDOMIdImp::MakeFlatTD(buffer, allocate, version);
    if (!block)
        return block;
    int32_t const size = GetFlatTDSize(version);
    SetAWord(block + kKindWordSize, ((size - 3) << 8) | (m_hasGUIDs ? kFlagGUIDs : kFlagNoGUIDs));
    uint8_t* p = block + 4;
    for (int32_t const key : kFlatKeys) {
        if (!m_guids.Has(key))
            continue;
        SetALong(p, key);
        p = MakeFlatGUID(p + 4, m_guids.Get(key));
    }
    int32_t const words[] = {m_auxWord1, m_auxWord2};
    for (uint32_t i = 0; i < FlatWordCount(); ++i, p += kWordSize)
        SetALong(p, words[i]);
    return block;
}

MgErr TDAutoRIDoImp::FlattenRIDoPartsForSaving(TDDataWriter* writer) const {
    if (MgErr err = TDOMIdImp::FlattenRIDoPartsForSaving(writer))
        return err;
    writer->WriteU8(static_cast<uint8_t>(m_hasGUIDs));
    writer->WriteU8(static_cast<uint8_t>(m_guids.Count()));
    for (int32_t const key : GUIDTable::kKeys) {
        if (!m_guids.Has(key))
            continue;
        writer->WriteI32(key);
        FlattenGUIDForSaving(writer, m_guids.Get(key));
    }
    if (m_hasGUIDs) {
        writer->WriteI32(m_auxWord1);
        writer->WriteI32(m_auxWord2);
    }
    return writer->GetError();
}

MgErr TDAutoRIDoImp::ConstructRIDo(TDDataReader* reader) {
    InvalidateHash();
    // The words follow when the record's own flag is set, whatever the
    // GUIDs then make of it.
    int32_t const flag = reader->ReadU8();
    m_hasGUIDs = flag;
    uint32_t const n = reader->ReadU8();
    for (uint32_t i = 0; i < n; ++i) {
        int32_t const key = reader->ReadI32();
        _TDGUID guid;
        ConstructGUID(reader, &guid);
        if (MgErr err = reader->GetError())
            return err;
        if (MgErr err = SetGUID(key, guid))
            return err;
    }
    if (flag) {
        m_auxWord1 = reader->ReadI32();
        m_auxWord2 = reader->ReadI32();
    }
    return reader->GetError();
}

int32_t TDAutoRIDoImp::CompareForSorting(TDOMIdImp const* other) const {
    TDAutoRIDoImp const* const o = AsAuto(other);
    if (!o)
        return 0;
    auto const diff = SortingDifference<int32_t>;
    if (int32_t const d = diff(m_hasGUIDs, o->m_hasGUIDs))
        return d;
    if (int32_t const d = diff(m_auxWord1, o->m_auxWord1))
        return d;
    if (int32_t const d = diff(m_auxWord2, o->m_auxWord2))
        return d;
    if (int32_t const d = CmpGUIDs(o->GetGUID(4), GetGUID(4)))
        return d;
    if (int32_t const d = (HasGUID(2) ? 1 : 0) - (o->HasGUID(2) ? 1 : 0))
        return d;
    if (HasGUID(2))
        if (int32_t const d = CmpGUIDs(o->GetGUID(2), GetGUID(2)))
            return d;
    return CmpGUIDs(o->GetGUID(1), GetGUID(1));
}

int32_t TDAutoRIDoImp::RIDoCmpCore(TDOMIdImp const* other, int32_t) const {
    if (AutoRIDoKindCmp(RIDoHandleOf(this), RIDoHandleOf(other)) == 0)
        return 0;
    TDAutoRIDoImp const* const o = AsAuto(other);
    return o && m_hasGUIDs && o->m_hasGUIDs ? kRIDoCmpIncompatible : kCmpNoGUIDs;
}

TDOMIdImpPtr TDAutoRIDoKind::New(int32_t hasGUIDs, _TDGUID const& a, _TDGUID const& b, _TDGUID const& c,
                                 int32_t aux1, int32_t aux2) {
    return TDOMIdImpPtr(new (std::nothrow) TDAutoRIDoImp(hasGUIDs, a, b, c, aux1, aux2));
}

void RegisterTDAutoRIDoKind() {
    constexpr RIDoKind kKinds[] = {kAutoRIDoKind};
    RegisterTDOMIdKinds<TDAutoRIDoImp>(kKinds);
}
