// The saved records of the file references in the file form, field by
// field, aligned as they stand inside a link-information block; and the
// block around them, ended by a sentinel record of a test kind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/flatten/ZBDataReader.h"
#include "linker/LinkGraphFixture.h"
#include "linker/records/SavedRecordBytes.h"
#include "linker/registry/LinkRefRegistry.h"
#include "manager/report/FourCharCode.h"

namespace filerecord {

// A 'VIFl' or 'VIFN' record: names, path, linkage name, date.
inline Golden& FileRef(Golden& b, char const* code, std::string const& file, std::string const& linkage,
                       uint32_t date) {
    return b.Code(code).Align(4).Names({file}).Align(2).AbsPath({"c", file}).LStr(linkage).Align(4).U32(date);
}

// A 'VIXF' record.
inline Golden& FilePath(Golden& b, uint32_t word, std::string const& file) {
    return b.Code("VIXF").U32(word).AbsPath({"c", file}).Align(4);
}

// A 'HOXF' or 'XNFP' record; the word only when withWord.
inline Golden& OffsetFilePath(Golden& b, char const* code, bool withWord, uint32_t word, std::string const& file,
                              std::initializer_list<int32_t> offsets) {
    b.Code(code);
    if (withWord)
        b.U32(word);
    return b.AbsPath({"c", file}).Align(4).Offsets(offsets);
}

// An 'EiVr' record; the Boolean only when withFlag.
inline Golden& LocalConfig(Golden& b, bool withFlag, uint8_t flag) {
    b.Code("EiVr").Align(4).Names({"Lib.lvlib", "item"}).Align(2).AbsPath({"c", "Lib.lvlib"});
    b.LStr("first").LStr("second").LStr("01234567-89ab-cdef-0123-456789abcdef").LStr("third");
    return withFlag ? b.U8(flag) : b;
}

inline constexpr uint32_t kSentinelRefType = FourCharCode("SNTL");

// The sentinel kind's record after its code: a padded Pascal name, the
// refee's simple name in the refer's context.
inline MgErr UnFlattenSentinel(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    uint8_t const length = reader->ReadU8();
    std::string name(length, '\0');
    if (length)
        reader->ReadBytes(name.data(), length);
    if (length % 2 == 0)
        reader->Skip(1);
    if (MgErr err = reader->GetError())
        return err;
    return LinkRef::CompleteCreation(new TestLinkRef(Ident(name, refer->Identity().GetContext()), refer), ls, 0);
}

inline constexpr LinkRefReg kSentinelKind(kSentinelRefType, UnFlattenSentinel, ReadKindNotBuilt);

// The block header and the count of two records, up to the first record's
// code.
inline Golden BlockHead() {
    Golden b;
    b.U16(1).Code("ZBIN").PaddedPStr("Holder.vi").U16(0).I32(2).U16(2);
    return b;
}

// A block of one record (written by add onto the block so far) and the
// sentinel "Sentinel.vi".
template <class AddRecord>
std::vector<uint8_t> BlockOf(AddRecord add) {
    Golden b = BlockHead();
    add(b);
    b.U16(2).Code("SNTL").PaddedPStr("Sentinel.vi").U16(3);
    return b.Bytes();
}

}  // namespace filerecord
