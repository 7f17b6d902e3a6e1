// The flat and saved forms of function signatures.
#include <algorithm>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDFunction.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDKindHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDFunction";
constexpr uint32_t kFlatCountAt = 4;
constexpr uint32_t kFlatFlagsAt = 6;
constexpr uint32_t kFlatEntriesAt = 8;
// The time-stamp items after the elements: size 8, code 0xF2, a word at 4.
constexpr uint32_t kTimeStampItemSize = 8;
constexpr uint8_t kTimeStampItemCode = 0xF2;
constexpr uint32_t kTimeStampWordAt = 4;
// Saved records have a thrall section after this version, whose values are
// stored plus one after the second.
constexpr uint32_t kThrallSectionVersion = 0x08006014;
constexpr uint32_t kThrallPlusOneVersion = 0x0820600F;
constexpr uint32_t kMaxThrallTotal = 0xFFFF;
// The header flags the flat flag byte carries: its top bits are the
// descriptor's own (flag 8 and the name).
constexpr uint16_t kFlatHeaderFlags = 0x3F00;

uint32_t FlatEltsAt(uint32_t n) {
    return kFlatEntriesAt + 2 * n;
}

}  // namespace

TDFunctionImp::TDFunctionImp(TDIter flat, uint32_t version) : TDMultiContainerImp(flat, version) {
    // The flag byte's ephemeral bit is header flag 0x200 here.
    m_flags &= ~kTDEphemeral;
}

// The leaf helper builds the common part and ReadFlatParts fills in the rest, past the typedef
// wrappers. If either fails the result is null, so a half-read signature never leaves here.
TDImpPtr TDFunctionImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDImpPtr td = NewPlainLeafFromFlat<TDFunctionImp>(flat, version);
    auto* const fn = static_cast<TDFunctionImp*>(td.get());
    return fn && fn->ReadFlatParts(SkipTypedefWrappers(FlatTDWhole(flat)), options, version) ? td : TDImpPtr();
}

bool TDFunctionImp::ReadFlatParts(TDIter inner, uint32_t options, uint32_t version) {
    // The parts walk has checked that the entries, each element and the
    // time-stamp items lie whole in the descriptor's bytes.
    auto const n = static_cast<uint32_t>(GetAWord(inner.Ptr() + kFlatCountAt)) & 0xFFFF;
    // Set before the time-stamp loop, which asks HasTimeStamp. A flag byte of 0x48 gives 0x4800;
    // the mask keeps 0x0800, the time-stamp flag, and drops the descriptor's own 0x40.
    m_headerFlags = static_cast<uint16_t>(FlatTDFlags(inner) << 8) & kFlatHeaderFlags;
    m_sigFlags = static_cast<uint16_t>(GetAWord(inner.Ptr() + kFlatFlagsAt));
    try {
        m_entries.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            m_entries.push_back(static_cast<uint16_t>(GetAWord(inner.Ptr() + kFlatEntriesAt + 2 * i)));
    } catch (std::bad_alloc const&) {
        return false;
    }
    // The offset behind the last element, where the time-stamp items start. Elements never start
    // below 8, so 0 is free to mean failure.
    uint32_t off = AppendFlatElts(inner, FlatEltsAt(n), n, options, version);
    if (!off)
        return false;
    for (uint32_t i = 0; i < 2 && HasTimeStamp(); ++i) {
        TDIter const item = FlatTDWhole(inner.Advance(off));
        // An item not of the expected form ends the loop without failing the read; the words not
        // reached stay 0.
        if (!item || FlatTDCode(item) != kTimeStampItemCode || item.Avail() < kTimeStampItemSize)
            break;
        m_time[i] = static_cast<uint32_t>(GetALong(item.Ptr() + kTimeStampWordAt));
        off += item.Avail();
    }
    return true;
}

// The flat form lays out one entry per element: missing ones are 0,
// surplus ones are left out.
uint32_t TDFunctionImp::GetFlatTDSize(uint32_t options) const {
    // On top of the multi container's size come the flags word, the entries and the two items: 3
    // elements with a time stamp add 2 + 6 + 16 = 24 bytes.
    uint32_t const size = TDMultiContainerImp::GetFlatTDSize(options) + 2 +
                          2 * static_cast<uint32_t>(m_elts.size()) + (HasTimeStamp() ? 2 * kTimeStampItemSize : 0);
    return std::min(size, kFlatTDMaxSize + 1);
}

// Starts from TDImp's form rather than the multi container's because the flags word and the
// entries lie between the count and the elements. The parts are then written in place, at offsets
// from the inner descriptor.
TDIter TDFunctionImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
    if (!outer)
        return outer;
    TDIter const inner = SkipTypedefWrappers(outer);
    uint8_t* const p = inner.Ptr();
    auto const n = static_cast<uint32_t>(m_elts.size());
    SetAWord(p + kFlatCountAt, static_cast<int32_t>(n));
    SetAWord(p + kFlatFlagsAt, m_sigFlags);
    p[2] |= static_cast<uint8_t>((m_headerFlags & kFlatHeaderFlags) >> 8);
    for (uint32_t i = 0; i < n; ++i)
        SetAWord(p + kFlatEntriesAt + 2 * i, GetThrallEntry(i));
    uint32_t off = WriteFlatElts(inner, FlatEltsAt(n), options);
    if (!off) {
        // Frees just a block allocated for this call, from its outer start because wrappers may
        // precede the inner part; a buffer passed in stays with the caller.
        if (allocate)
            DSDisposePtr(outer.Ptr());
        return TDIter();
    }
    for (uint32_t i = 0; i < 2 && HasTimeStamp(); ++i) {
        uint8_t* const item = p + off;
        SetAWord(item, kTimeStampItemSize);
        item[2] = 0;
        item[3] = kTimeStampItemCode;
        SetALong(item + kTimeStampWordAt, static_cast<int32_t>(m_time[i]));
        off += kTimeStampItemSize;
    }
    return outer;
}

// Version 0 counts as the newest. Without lists the section is the 2-byte total alone; with the
// lists {4, 7}, {} and {2} on 3 elements it is 2 + (3 + 3) = 8, a closing byte per element
// included.
uint32_t TDFunctionImp::ThrallSectionSize(uint32_t version) const {
    if (version != 0 && version <= kThrallSectionVersion)
        return 0;
    return m_thralls.empty() || m_elts.empty() ? 2 : 2 + ThrallTotal();
}

// Has to agree with what FlattenTDPartsForSaving writes behind the multi container's part: two
// flag words, the entries, the section and the time stamp.
int32_t TDFunctionImp::OwnSavedBytes(uint32_t version) const {
    return static_cast<int32_t>(4 + 2 * m_elts.size() + ThrallSectionSize(version) + (HasTimeStamp() ? 8 : 0));
}

MgErr TDFunctionImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (ThrallTotal() > kMaxThrallTotal)
        return mgArgErr;
    return TDMultiContainerImp::GetFlatSizeForSaving(size, writer, index);
}

MgErr TDFunctionImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    // Checked before anything is written, so a refusal leaves the writer untouched;
    // GetFlatSizeForSaving refuses on the same test.
    uint32_t const total = ThrallTotal();
    if (total > kMaxThrallTotal)
        return mgArgErr;
    if (MgErr err = TDMultiContainerImp::FlattenTDPartsForSaving(writer))
        return err;
    // The order from here on is the one ConstructTD reads. All stored header flags are kept, not
    // just those the flat byte has room for.
    writer->WriteI16(static_cast<int16_t>(m_headerFlags));
    writer->WriteI16(static_cast<int16_t>(m_sigFlags));
    auto const n = static_cast<uint32_t>(m_elts.size());
    for (uint32_t i = 0; i < n; ++i)
        writer->WriteI16(static_cast<int16_t>(GetThrallEntry(i)));
    uint32_t const version = writer->GetVersion();
    uint32_t const section = ThrallSectionSize(version);
    bool const plusOne = version == 0 || version > kThrallPlusOneVersion;
    if (section == 2) {
        writer->WriteU16(0);
    } else if (section != 0) {
        writer->WriteU16(static_cast<uint16_t>(total));
        uint16_t wrote = 0;
        for (uint32_t i = 0; i < n; ++i) {
            uint16_t const* v = nullptr;
            uint16_t const* end = nullptr;
            GetThralls(static_cast<uint16_t>(i), &v, &end);
            // Zero ends a list, so newer versions store each value plus one: {0, 4} becomes 1, 5,
            // 0. AddThrall refuses 255, which keeps the largest stored byte at 254 + 1 = 255.
            for (; v && v != end; ++v)
                wrote = static_cast<uint16_t>(wrote + writer->WriteU8(static_cast<uint8_t>((*v + (plusOne ? 1 : 0)) & 0xFF)));
            wrote = static_cast<uint16_t>(wrote + writer->WriteU8(0));
        }
        if (wrote != total)
            DebugStream(kModule, __LINE__, _rcsid_, kDAbort)
                << "The thrall map wrote the wrong number of bytes!  We calculated it would write " << total
                << " bytes but it wrote " << static_cast<uint32_t>(wrote) << ".";
    }
    if (HasTimeStamp()) {
        writer->WriteU32(m_time[0]);
        writer->WriteU32(m_time[1]);
    }
    return mgNoErr;
}

MgErr TDFunctionImp::ReadThrallSection(TDDataReader* reader) {
    uint32_t const version = reader->GetVersion();
    if (version <= kThrallSectionVersion)
        return mgNoErr;
    uint16_t const total = reader->ReadU16();
    // A total of 0 is an empty map with no lists behind it. A read error stays on the reader
    // instead of being returned.
    if (!total || reader->GetError())
        return mgNoErr;
    bool const plusOne = version > kThrallPlusOneVersion;
    uint16_t count = 0;
    for (size_t i = 0; i < m_elts.size() && !reader->GetError(); ++i) {
        // Lists are split by their zero bytes, not by the total, which is compared only at the
        // end. A byte from a failed read is neither counted nor stored.
        for (uint8_t b = reader->ReadU8(); !reader->GetError(); b = reader->ReadU8()) {
            ++count;
            if (!b)
                break;
            if (MgErr err = AddThrall(static_cast<uint16_t>(i), static_cast<uint16_t>(plusOne ? b - 1 : b)))
                return err;
        }
    }
    if (plusOne && count != total)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "How could we have read more bytes than the size of the thrall map?";
    return mgNoErr;
}

MgErr TDFunctionImp::ConstructTD(TDDataReader* reader) {
    InvalidateHash();
    if (MgErr err = TDMultiContainerImp::ConstructTD(reader))
        return err;
    // The setter drops the low byte. The flags have to be known before the end of the record,
    // where they decide whether two time words follow.
    SetHeaderFlags(static_cast<uint16_t>(reader->ReadI16()));
    m_sigFlags = static_cast<uint16_t>(reader->ReadI16());
    m_entries.clear();
    for (size_t i = 0; i < m_elts.size() && !reader->GetError(); ++i) {
        if (MgErr err = AppendThrallEntry(static_cast<uint16_t>(reader->ReadI16())))
            return err;
    }
    if (MgErr err = ReadThrallSection(reader))
        return err;
    if (HasTimeStamp()) {
        m_time[0] = reader->ReadU32();
        m_time[1] = reader->ReadU32();
    }
    return mgNoErr;
}
