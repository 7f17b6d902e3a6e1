#include "typedesc/standin/TDStandInMulti.h"

#include <algorithm>
#include <new>

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/FlattenedTypeCache.h"
#include "typedesc/core/TDCompare.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDDataWriter.h"
#include "typedesc/core/TDUtility.h"
#include "typedesc/standin/TDStandInParts.h"

static const char _rcsid_[] = "";

using namespace standin;

namespace {

// The header flags of a function ride in the low nibble of its flag byte.
constexpr uint16_t kHeaderFlagsMask = 0x0F00;
constexpr uint32_t kTimeStampItemSize = 8;
constexpr uint8_t kTimeStampItemCode = 0xF2;
// The thrall section of saved functions: from this version on, and values
// stored plus one from this one on.
constexpr uint32_t kThrallSectionVersion = 0x08006014;
constexpr uint32_t kThrallPlusOneVersion = 0x0820600F;
constexpr uint16_t kMaxThrallValue = 255;
// Function comparison: bits of the result and options.
constexpr int32_t kCmpCountDiffers = 0x1000;
constexpr int32_t kCmpSignatureDiffers = 0x2000;
constexpr int32_t kCmpLooseSignature = 0x20;
constexpr uint16_t kLooseThrallBits = 0x9100;
constexpr int32_t kCmpEltOptionsCleared = 0x400000 | 0x40000;
constexpr int32_t kCmpStopBits = 0x1340;

}  // namespace

TDStandInMultiImp::TDStandInMultiImp(uint8_t code) : m_code(code) {}

TDStandInMultiImp::TDStandInMultiImp(uint8_t code, TDIter flat, uint32_t options, uint32_t version, bool* ok)
    : TDStandInImp(flat, version), m_code(code) {
    TDIter const d = SkipTypedefWrappers(flat);
    uint32_t const n = U16At(d, 4);
    uint32_t off = 6;
    try {
        if (IsFunction()) {
            // The flag byte's ephemeral bit is the function's header flag 0x200.
            m_flags &= ~kTDEphemeral;
            m_headerFlags = static_cast<uint16_t>((FlatTDFlags(d) << 8) & kHeaderFlagsMask);
            m_sigFlags = static_cast<uint16_t>(U16At(d, 6));
            for (uint32_t i = 0; i < n; ++i)
                m_thrall.push_back(static_cast<uint16_t>(U16At(d, 8 + 2 * i)));
            off = 8 + 2 * n;
        }
        for (uint32_t i = 0; i < n; ++i) {
            TDImpPtr elt = BuildPart(d, off, options, version);
            if (!elt) {
                *ok = false;
                return;
            }
            m_elts.push_back(elt);
            off = After(d, off);
        }
    } catch (std::bad_alloc const&) {
        *ok = false;
        return;
    }
    for (uint32_t& word : m_time) {
        TDIter item = FlatTDWhole(d.Advance(off));
        if (!HasTimeStamp() || !item || FlatTDCode(item) != kTimeStampItemCode || item.Avail() < kTimeStampItemSize)
            break;
        word = static_cast<uint32_t>(GetALong(item.Ptr() + 4));
        off += item.Avail();
    }
    *ok = true;
}

TDImpPtr TDStandInMultiImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return TDImpPtr();
    bool ok = false;
    TDImpPtr td(new (std::nothrow) TDStandInMultiImp(FlatTDCode(inner), flat, options, version, &ok));
    return ok ? td : TDImpPtr();
}

uint32_t TDStandInMultiImp::GetFlatTDSize(uint32_t options) const {
    uint32_t size = TDImp::GetFlatTDSize(options) + 2;
    if (IsFunction())
        size += 2 + 2 * static_cast<uint32_t>(m_thrall.size()) + (HasTimeStamp() ? 2 * kTimeStampItemSize : 0);
    for (TDImpPtr const& elt : m_elts) {
        size = AddSize(size, FlatSize(elt, options));
        if (size >= kTooBig)
            break;
    }
    return size;
}

uint32_t TDStandInMultiImp::ThrallTotal() const {
    uint32_t total = static_cast<uint32_t>(m_elts.size());
    for (auto const& [key, values] : m_thrallMap) {
        if (key < m_elts.size())
            total += static_cast<uint32_t>(values.size());
    }
    return total;
}

uint32_t TDStandInMultiImp::ThrallSavedSize() const {
    return m_thrallMap.empty() || m_elts.empty() ? 2 : 2u + ThrallTotal();
}

MgErr TDStandInMultiImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    int32_t record = TDIndexFieldSize(static_cast<int32_t>(m_elts.size()));
    int32_t others = 0;
    for (TDImpPtr const& elt : m_elts) {
        if (!elt)
            continue;
        if (MgErr err = SizePart(elt, writer, &record, &others))
            return err;
    }
    if (IsFunction())
        record += 4 + 2 * static_cast<int32_t>(m_thrall.size()) + static_cast<int32_t>(ThrallSavedSize()) +
                  (HasTimeStamp() ? 8 : 0);
    return FinishSavedSize(this, record, others, size, writer, index);
}

uint32_t TDStandInMultiImp::MembersHash(uint32_t common) const {
    uint32_t h = common;
    for (TDImpPtr const& elt : m_elts)
        h += PartHash(elt);
    h = TDUtilityRotateLeft(h, 1) + m_sigFlags + m_headerFlags + m_time[0] + m_time[1];
    uint32_t k = 0;
    for (uint16_t e : m_thrall)
        h = TDUtilityRotateLeft(h + e, ++k);
    for (auto const& [key, values] : m_thrallMap) {
        h = TDUtilityRotateLeft(h + key, ++k);
        for (uint16_t v : values)
            h = TDUtilityRotateLeft(h + v, ++k);
    }
    return h;
}

bool TDStandInMultiImp::SameMembers(TDStandInMultiImp const& o) const {
    if (m_elts.size() != o.m_elts.size() || m_sigFlags != o.m_sigFlags || m_headerFlags != o.m_headerFlags ||
        m_thrall != o.m_thrall || m_thrallMap != o.m_thrallMap || !std::equal(m_time, m_time + 2, o.m_time))
        return false;
    for (size_t i = 0; i < m_elts.size(); ++i) {
        if (!SamePart(m_elts[i], o.m_elts[i]))
            return false;
    }
    return true;
}

TDImpPtr TDStandInMultiImp::NewInstance() const {
    return new (std::nothrow) TDStandInMultiImp(m_code);
}

void TDStandInMultiImp::CopyMembers(TDStandInMultiImp& c, TDStandInCopy how) const {
    c.m_sigFlags = m_sigFlags;
    c.m_headerFlags = m_headerFlags;
    c.m_thrall = m_thrall;
    std::copy(m_time, m_time + 2, c.m_time);
    c.m_thrallMap = m_thrallMap;
    c.m_elts.clear();
    for (TDImpPtr const& elt : m_elts)
        c.m_elts.push_back(CopyPart(elt, how));
}

void TDStandInMultiImp::WriteFlatParts(TDIter, TDIter d, uint32_t options) const {
    uint32_t const n = static_cast<uint32_t>(m_elts.size());
    SetAWord(d.Ptr() + 4, static_cast<int32_t>(n));
    uint32_t off = 6;
    if (IsFunction()) {
        d.Ptr()[2] |= static_cast<uint8_t>(m_headerFlags >> 8);
        SetAWord(d.Ptr() + 6, m_sigFlags);
        for (uint32_t i = 0; i < n; ++i)
            SetAWord(d.Ptr() + 8 + 2 * i, i < m_thrall.size() ? m_thrall[i] : 0);
        off = 8 + 2 * n;
    }
    for (TDImpPtr const& elt : m_elts) {
        if (elt && elt->MakeFlatTD(d.Advance(off), 0, options))
            off = After(d, off);
    }
    if (IsFunction() && HasTimeStamp()) {
        for (uint32_t word : m_time) {
            SetAWord(d.Ptr() + off, kTimeStampItemSize);
            d.Ptr()[off + 3] = kTimeStampItemCode;
            SetALong(d.Ptr() + off + 4, static_cast<int32_t>(word));
            off += kTimeStampItemSize;
        }
    }
}

MgErr TDStandInMultiImp::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    for (TDImpPtr const& elt : m_elts) {
        if (MgErr err = WritePartFirst(elt, writer))
            return err;
    }
    return TDImp::FlattenTDForSaving(writer, index);
}

MgErr TDStandInMultiImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    writer->WriteTDIndex(static_cast<int32_t>(m_elts.size()));
    MgErr err = mgNoErr;
    for (TDImpPtr const& elt : m_elts) {
        if (MgErr e = WritePartIndex(elt, writer); e && !err)
            err = e;
    }
    if (!IsFunction())
        return err;
    writer->WriteI16(static_cast<int16_t>(m_headerFlags));
    writer->WriteI16(static_cast<int16_t>(m_sigFlags));
    for (size_t i = 0; i < m_elts.size(); ++i)
        writer->WriteI16(static_cast<int16_t>(i < m_thrall.size() ? m_thrall[i] : 0));
    if (m_thrallMap.empty() || m_elts.empty()) {
        writer->WriteU16(0);
    } else {
        writer->WriteU16(static_cast<uint16_t>(ThrallTotal()));
        for (size_t i = 0; i < m_elts.size(); ++i) {
            auto const found = m_thrallMap.find(static_cast<uint16_t>(i));
            if (found != m_thrallMap.end()) {
                for (uint16_t v : found->second)
                    writer->WriteU8(static_cast<uint8_t>(v + 1));
            }
            writer->WriteU8(0);
        }
    }
    if (HasTimeStamp()) {
        writer->WriteU32(m_time[0]);
        writer->WriteU32(m_time[1]);
    }
    return err;
}

MgErr TDStandInMultiImp::ReadThralls(TDDataReader* reader) {
    uint32_t const version = reader->GetVersion();
    if (version <= kThrallSectionVersion)
        return mgNoErr;
    uint16_t const total = reader->ReadU16();
    if (!total)
        return mgNoErr;
    uint16_t count = 0;
    for (size_t i = 0; i < m_elts.size() && !reader->GetError(); ++i) {
        for (uint8_t b = reader->ReadU8(); !reader->GetError(); b = reader->ReadU8()) {
            ++count;
            if (!b)
                break;
            AddThrall(static_cast<uint16_t>(i), static_cast<uint16_t>(version > kThrallPlusOneVersion ? b - 1 : b));
        }
    }
    if (version > kThrallPlusOneVersion && count != total)
        DebugStream("typedesc/TDFunction", __LINE__, _rcsid_, kDWarn)
            << "How could we have read more bytes than the size of the thrall map?";
    return mgNoErr;
}

MgErr TDStandInMultiImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    int32_t const n = reader->ReadFlatTypeIndex();
    try {
        for (int32_t i = 0; i < n && !reader->GetError(); ++i) {
            TDImpPtr elt = reader->ReadTDRef();
            if (!elt)
                return mgArgErr;
            m_elts.push_back(elt);
        }
        if (!IsFunction())
            return mgNoErr;
        m_headerFlags = static_cast<uint16_t>(reader->ReadI16()) & kHeaderFlagsMask;
        m_sigFlags = static_cast<uint16_t>(reader->ReadI16());
        for (size_t i = 0; i < m_elts.size() && !reader->GetError(); ++i)
            m_thrall.push_back(static_cast<uint16_t>(reader->ReadI16()));
        if (MgErr err = ReadThralls(reader))
            return err;
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    if (HasTimeStamp()) {
        m_time[0] = reader->ReadU32();
        m_time[1] = reader->ReadU32();
    }
    return mgNoErr;
}

// The element indices; the parts of a function after them hold none.
int32_t TDStandInMultiImp::ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const {
    int32_t const n = helper->ReadIndex(false, nullptr, true);
    int32_t appended = 0;
    for (int32_t i = 0; i < n && !helper->Failed(); ++i)
        appended += helper->ConvertIndex();
    return helper->Failed() ? 0 : appended;
}

int32_t TDStandInMultiImp::DataSizeCore(int32_t n) const {
    return IsFunction() ? 0 : LayoutSize(m_elts, n, nullptr);
}

int32_t TDStandInMultiImp::GetAlignment(int32_t n) const {
    int32_t alignment = 1;
    if (!IsFunction())
        LayoutSize(m_elts, n, &alignment);
    return alignment;
}

int32_t TDStandInMultiImp::CmpTD(TDImp const* other, int32_t options) const {
    if (int32_t r = TDImp::CmpTD(other, options))
        return r;
    auto const* o = AsSame<TDStandInMultiImp>(other);
    if (!o)
        return kCmpTypeDiffers;
    if (IsClust()) {
        if (m_elts.size() != o->m_elts.size())
            return kCmpTypeDiffers;
        int32_t r = 0;
        for (size_t i = 0; i < m_elts.size(); ++i)
            r |= PartCmp(m_elts[i], o->m_elts[i], options);
        return r;
    }
    if (HasTimeStamp() != o->HasTimeStamp())
        return kCmpTypeDiffers;
    if (m_elts.size() != o->m_elts.size())
        return kCmpCountDiffers;
    int32_t r = 0;
    bool const loose = (options & kCmpLooseSignature) != 0;
    if (!loose && (((m_flags ^ o->m_flags) & ~kTDCheckedIn) || m_headerFlags != o->m_headerFlags))
        r |= kCmpSignatureDiffers;
    if (m_sigFlags != o->m_sigFlags)
        r |= kCmpSignatureDiffers;
    uint16_t const mask = loose ? kLooseThrallBits : 0xFFFF;
    for (size_t i = 0; i < m_thrall.size() && i < o->m_thrall.size(); ++i) {
        if ((m_thrall[i] ^ o->m_thrall[i]) & mask)
            r |= kCmpSignatureDiffers;
    }
    int32_t const eltOptions = options & ~kCmpEltOptionsCleared;
    for (size_t i = 0; i < m_elts.size() && !(r & kCmpStopBits); ++i)
        r |= m_elts[i] && o->m_elts[i] ? PartCmp(m_elts[i], o->m_elts[i], eltOptions) : kCmpTypeDiffers;
    return r;
}

int32_t TDStandInMultiImp::CompareForSorting(TDImp const* other) const {
    auto const* o = AsSame<TDStandInMultiImp>(other);
    if (!o)
        return 0;
    if (int32_t d = static_cast<int16_t>(m_sigFlags) - static_cast<int16_t>(o->m_sigFlags))
        return d;
    if (int32_t d = static_cast<int16_t>(m_headerFlags) - static_cast<int16_t>(o->m_headerFlags))
        return d;
    for (int i = 0; i < 2; ++i) {
        if (m_time[i] != o->m_time[i])
            return m_time[i] > o->m_time[i] ? 1 : -1;
    }
    if (int32_t d = static_cast<int32_t>(m_elts.size()) - static_cast<int32_t>(o->m_elts.size()))
        return d;
    for (size_t i = 0; i < m_elts.size(); ++i) {
        if (int32_t d = PartOrder(m_elts[i], o->m_elts[i]))
            return d;
    }
    if (m_thrall != o->m_thrall)
        return m_thrall < o->m_thrall ? -1 : 1;
    return 0;
}

int32_t TDStandInMultiImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    int32_t r = visit(this, context);
    if (r == 0 && recurse(this)) {
        for (TDImpPtr const& elt : m_elts) {
            if (elt && (r = elt->Traverse(visit, context, recurse)) != 0)
                break;
        }
    }
    return r == -1 ? 0 : r;
}

void TDStandInMultiImp::AppendElt(TDImpPtr const& elt, uint16_t entry) {
    InvalidateHash();
    m_elts.push_back(elt);
    if (IsFunction())
        m_thrall.push_back(entry);
}

void TDStandInMultiImp::SetEltAt(uint32_t i, TDImpPtr const& elt) {
    if (i >= m_elts.size())
        return;
    InvalidateHash();
    m_elts[i] = elt;
}

void TDStandInMultiImp::SetSignatureFlags(uint16_t flags) {
    InvalidateHash();
    m_sigFlags = flags;
}

void TDStandInMultiImp::SetHeaderFlags(uint16_t flags) {
    InvalidateHash();
    m_headerFlags = flags & kHeaderFlagsMask;
}

void TDStandInMultiImp::SetTimeStamp(uint32_t seconds, uint32_t millis) {
    InvalidateHash();
    m_time[0] = seconds;
    m_time[1] = millis;
}

void TDStandInMultiImp::AddThrall(uint16_t i, uint16_t value) {
    // The saved form stores value + 1 in a byte, 0 ending each list.
    if (value >= kMaxThrallValue)
        return;
    InvalidateHash();
    std::vector<uint16_t>& values = m_thrallMap[i];
    if (std::find(values.begin(), values.end(), value) == values.end())
        values.push_back(value);
}
