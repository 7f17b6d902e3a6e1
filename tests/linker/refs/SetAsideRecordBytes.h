// The saved records that a VI file may hold and this engine reads and sets
// aside ('AXVT', 'DNVA', 'VIXC', 'VIXN', 'VIVr'), field by field in the file
// form at a version word, as they stand inside a link-information block;
// and the block around one of them, ended by a 'VIVI' record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/flatten/ZBDataWriter.h"
#include "linker/records/SavedRecordBytes.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/report/FourCharCode.h"

namespace setaside {

// Version words at which the layouts change.
inline constexpr uint32_t kLastLegacyTyped = 0x08002183;
inline constexpr uint32_t kFirstOffsetList = 0x08006008;
inline constexpr uint32_t kLastRefeeKindCode = 0x10001FFF;
inline constexpr uint32_t kCurrent = 0x10002000;

inline constexpr char kResource[] = "Lib.tlb";

// The code a file of the version stores: the refee kind up to
// kLastRefeeKindCode for the kinds that have one.
inline char const* FileCode(char const* code, char const* refeeKind, uint32_t version) {
    return refeeKind && version <= kLastRefeeKindCode ? refeeKind : code;
}

// The legacy typed or offset layout after the code: the padded name, the
// offsets (typed: 1 and -1), no descriptor, the path, the VI words.
inline Golden& LegacyRecord(Golden& b, bool withOffsets) {
    b.PaddedPStr(kResource);
    if (withOffsets)
        b.Offsets({8, 12});
    else
        b.I32(1).I32(-1);
    return b.U16(0).AbsPath({"c", kResource}).Align(2).Code("ABCD").Code("EFGH").I32(7);
}

// The basic record after the code.
inline Golden& BasicRecord(Golden& b) {
    return b.Align(4).Names({kResource}).Align(2).AbsPath({"c", kResource});
}

// The offset record after the code, at the version.
inline Golden& OffsetRecord(Golden& b, uint32_t version) {
    if (version < kFirstOffsetList)
        return LegacyRecord(b, true);
    BasicRecord(b);
    // No descriptor: an empty type list.
    b.U32(0).U16(0);
    // The VI information with its scope and library version.
    b.U32(0).U16(1).U16(2).U16(3).U16(4).Code("ABCD").Code("EFGH").I32(7);
    return b.Offsets({8, 12});
}

// An 'AXVT' record: the offset record and 40 bytes, none of them zero.
inline Golden& ActiveXRecord(Golden& b, uint32_t version) {
    b.Code(FileCode("AXVT", "AXTL", version));
    OffsetRecord(b, version);
    for (uint8_t i = 1; i <= 40; ++i)
        b.U8(i);
    return b;
}

struct DotNetStrings {
    std::string file = "Asm.dll";
    std::string version = "1.2.3.4";
    std::string culture = "neutral";
    std::string token = "null";
    uint32_t extra = 0xCAFEF00D;
};

// A 'DNVA' record: the offset record, four unpadded Pascal strings, a word.
inline Golden& DotNetRecord(Golden& b, uint32_t version, DotNetStrings const& s = {}) {
    b.Code(FileCode("DNVA", "DNAS", version));
    OffsetRecord(b, version);
    return b.PStr(s.file).PStr(s.version).PStr(s.culture).PStr(s.token).U32(s.extra);
}

// A 'VIXC' or 'VIXN' record: the offset, typed or basic form by version,
// then the block unless the oldest offset form.
inline Golden& InterfaceRecord(Golden& b, char const* code, uint32_t version) {
    b.Code(code);
    if (version > kLastLegacyTyped)
        BasicRecord(b);
    else
        LegacyRecord(b, version <= 0x08002157);
    if (version > 0x08002146)
        b.U16(0x0102).U16(0x0304).U16(0x0506).U16(0x0708).U32(0x090A0B0C);
    return b;
}

inline constexpr char kGuidText[] = "01234567-89ab-cdef-0123-456789abcdef";

// A 'VIVr' record: the container-item record, the third text and, above
// 0x08102007, five Booleans.
inline Golden& VariableRecord(Golden& b, uint32_t version) {
    b.Code("VIVr").Align(4).Names({"Lib.lvlib", "var"}).Align(2).AbsPath({"c", "Lib.lvlib"});
    b.LStr("first").LStr("second").LStr(kGuidText).LStr("third");
    if (version > 0x08102007)
        b.U8(1).U8(0).U8(1).U8(1).U8(0);
    return b;
}

inline constexpr char kSentinelVI[] = "Sentinel.vi";

// The block header and the count of two records, up to the first record's
// code.
inline Golden BlockHead() {
    Golden b;
    b.U16(1).Code("ZBIN").PaddedPStr("Holder.vi").U16(0).I32(2).U16(2);
    return b;
}

// A block of one record (added onto the block so far by add) and a 'VIVI'
// record naming kSentinelVI, written at the version by the engine's writer.
template <class AddRecord>
RecordBytes BlockOf(uint32_t version, AddRecord add) {
    Golden head = BlockHead();
    add(head);
    RecordBytes const& prefix = head.Bytes();
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    writer.WriteBytes(prefix.data(), uint32_t(prefix.size()));
    writer.WriteI16(2);
    TypedLinkSaveInfo sentinel(version <= kLastRefeeKindCode ? FourCharCode("ZBIN") : FourCharCode("VIVI"));
    SetNames(sentinel, {kSentinelVI});
    EXPECT_EQ(sentinel.Flatten(&writer), mgNoErr);
    writer.WriteI16(3);
    DSHandle const h = out.GetHandle(false);
    return h ? RecordBytes(*h, *h + DSGetHandleSize(h)) : RecordBytes();
}

// The record alone (from its code), as the saved-record readers take it.
template <class AddRecord>
RecordBytes RecordOf(AddRecord add) {
    Golden b;
    add(b);
    return b.Bytes();
}

}  // namespace setaside
