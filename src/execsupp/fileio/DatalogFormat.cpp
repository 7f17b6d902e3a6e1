/*
 * Reads, checks and writes the front part of a datalog file: the fixed header and the flattened
 * record type behind it. DatalogLoad builds on DatalogReadHeader and works out where the records
 * start, how large they are and which version they are read in; the type check and the path query
 * go through it. DatalogCreate writes the same two parts. Layout choices use the version mapped by
 * DatalogVersionOf, while the tests for an older format compare the raw header value.
 */
#include "execsupp/fileio/DatalogFormat.h"

#include "data/flatten/FlattenVersion.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "execsupp/fileio/DatalogInput.h"
#include "execsupp/fileio/FilePosition.h"
#include "execsupp/fileio/FileWrite.h"
#include "execsupp/fileio/TypeMapEntry.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/descriptor/TDCompare.h"

namespace {

// Files from this version on carry the record type with its type list;
// those from the next one to kTypeListFrom read it as one flat descriptor.
constexpr uint32_t kTypeListFrom = 0x08006080;
constexpr uint32_t kFlatTDFrom = kLastFlatTDVersion + 1;
// At or below: records in the 4.x form.
constexpr uint32_t kLast4xRecordVersion = 0x05007FFF;

uint32_t GetBE(uint8_t const* p) { return static_cast<uint32_t>(GetALong(p)); }
void PutBE(uint8_t* p, uint32_t v) { SetALong(p, static_cast<int32_t>(v)); }

// Versions in the flat-descriptor range are all read as kLastFlatTDVersion; 0x08006080 and later
// pass through unchanged, as do those below the range.
uint32_t TypeReadVersion(uint32_t version) {
    return version >= kFlatTDFrom && version < kTypeListFrom ? kLastFlatTDVersion : version;
}

// The size of the record type in the file, as its version lays it out.
int64_t TypeSize(TDR const& type, uint32_t version) {
    if (version < kTypeListFrom)
        return type.GetFlatTDSize(gZBVersion);
    PreflightOutputBuf sizer;
    // The type is written out just to count its bytes; a writer error becomes -1, which
    // DatalogLoad turns into 71.
    ZBDataWriter writer(&sizer, version, 0, kBigEndianizer);
    writer.WriteTD(type);
    return writer.GetError() ? -1 : static_cast<int64_t>(sizer.GetBytesWritten());
}

}  // namespace

uint32_t DatalogVersionOf(uint32_t stored) {
    if (stored < 3)
        return 0x04008000;
    return stored == 3 ? 0x05008000 : stored;
}

MgErr DatalogReadHeader(File fd, DatalogHeader* header, bool* older) {
    uint8_t bytes[kDatalogHeaderSize];
    int32_t got = 0;
    if (MgErr const err = FMSeek64(fd, 0, fStart))
        return err;
    if (MgErr const err = FMRead(fd, kDatalogHeaderSize, &got, bytes))
        return err;
    // The fields are filled before any check, so after an error DatalogCheckType can still look at
    // the magic.
    header->magic = GetBE(bytes);
    header->version = GetBE(bytes + 4);
    header->count = static_cast<int32_t>(GetBE(bytes + 8));
    header->root = GetBE(bytes + 12);
    if (header->magic != kDatalogMagic)
        return kDatalogNotDatalogErr;
    if (header->version < 2)
        return kDatalogTooOldErr;
    if (header->version > gZBVersion)
        return kDatalogTooNewErr;
    if (older)
        *older = header->version < kDatalogVersion;
    return mgNoErr;
}

MgErr DatalogWriteHeader(File fd, DatalogHeader const& header) {
    uint8_t bytes[kDatalogHeaderSize];
    PutBE(bytes, header.magic);
    PutBE(bytes + 4, header.version);
    PutBE(bytes + 8, static_cast<uint32_t>(header.count));
    PutBE(bytes + 12, header.root);
    if (MgErr const err = FMSeek64(fd, 0, fStart))
        return err;
    return FMWrite(fd, kDatalogHeaderSize, nullptr, bytes);
}

int32_t DatalogFlatSize(TDR const& td, void const* data, uint32_t version) {
    ZBDataWriter writer(nullptr, version, 0, kBigEndianizer);
    return writer.FlatSize(td, data);
}

MgErr DatalogLoad(File fd, ZBContext* context, bool form4x, Datalog* out) {
    Datalog& d = *out;
    d = Datalog{};
    d.fd = fd;
    d.context = context;
    if (MgErr const err = DatalogReadHeader(fd, &d.header, nullptr))
        return err;
    if (MgErr const err = FGetEOF64(fd, &d.fileSize))
        return err;
    d.version = DatalogVersionOf(d.header.version);
    d.recordVersion = d.version;
    // This only ever lowers the version. Stored 2 maps to 0x04008000 and falls under the 4.x
    // limit; stored 3 maps to 0x05008000, one above the limit, and keeps its version unless form4x
    // is set.
    if ((form4x || d.version <= kLast4xRecordVersion) && d.recordVersion > kFP4xFlatVersion)
        d.recordVersion = kFP4xFlatVersion;
    {
        DatalogInput input(fd, kDatalogHeaderSize, d.fileSize);
        ZBDataReader reader(&input, TypeReadVersion(d.version), context, 0, kBigEndianizer);
        d.type = reader.ReadTD();
        // A record of no fixed room (an unbounded block) is never a datalog's.
        if (reader.GetError() || d.type.IsEmpty() || !d.type.DefinedType(0) || d.type.DataSizeCore(0) < 0)
            return kDatalogNotDatalogErr;
    }
    // The data offset comes from the computed size of the type, not from how far the reader got: a
    // type of 20 bytes puts record 0 at offset 36.
    int64_t const n = TypeSize(d.type, d.version);
    if (n < 0 || d.header.count < 0 || kDatalogHeaderSize + n > d.fileSize)
        return kDatalogNotDatalogErr;
    d.dataStart = kDatalogHeaderSize + n;
    // Types of variable shape leave recordSize at -1. For fixed ones the file bounds the count:
    // 1000 bytes with data from offset 40 and 8-byte records hold 120, so a count of 121 gives 71.
    if (!d.type.DataShape0()) {
        d.recordSize = DatalogFlatSize(d.type, nullptr, d.recordVersion);
        if (d.recordSize <= 0)
            return kDatalogNotDatalogErr;
        // Records of one size lie one after the other: a header that counts
        // more than the file holds is not of a datalog (its count only ever
        // lags behind the records written).
        if (d.header.count > (d.fileSize - d.dataStart) / d.recordSize)
            return kDatalogNotDatalogErr;
    }
    return mgNoErr;
}

MgErr DatalogCreate(File fd, TDR const& type) {
    // The type is flattened in memory first, so a type that cannot be written fails before the
    // file is touched.
    HandleOutputBuf buffer(0);
    ZBDataWriter writer(&buffer, kDatalogVersion, 0, kBigEndianizer);
    writer.WriteTD(type);
    if (MgErr const err = writer.GetError())
        return err;
    // The header write leaves the position at byte 16, which is where the type has to follow.
    if (MgErr const err = DatalogWriteHeader(fd, DatalogHeader{}))
        return err;
    DSHandle const h = buffer.GetHandle(false);
    int32_t const n = static_cast<int32_t>(buffer.GetBytesWritten());
    return n && h ? FMWrite(fd, n, nullptr, *h) : MgErr{mgNoErr};
}

MgErr DatalogCheckType(File fd, TDR const& expected, ZBContext* context, uint32_t* version, bool* older) {
    if (version)
        *version = 0;
    int64_t position = 0;
    if (MgErr const err = FMTell64(fd, &position))
        return err;
    Datalog d;
    MgErr err = DatalogLoad(fd, context, false, &d);
    // Stays false for a type that does not read, even after the error is cleared below, so a
    // nonempty expected type still ends in 71.
    bool const valid = err == mgNoErr;
    if (err == kDatalogNotDatalogErr && d.header.magic == kDatalogMagic)
        err = mgNoErr;  // a datalog header over a record type that does not read
    if (!err) {
        if (expected.IsEmpty())
            err = valid ? kDatalogNotDatalogErr : MgErr{mgNoErr};
        else if (!valid || expected.CmpTD(d.type, 0x28) != 0)
            err = kDatalogNotDatalogErr;
    }
    if (!err && valid) {
        if (version)
            *version = d.header.version;
        // Set only for a valid, matching datalog, so the caller must give *older a value
        // beforehand; *version was already cleared to 0.
        if (older)
            *older = d.header.version < kDatalogVersion;
    }
    // DatalogLoad moves the position, so it is put back after a failed check too. The result of
    // this seek is dropped and the check's answer stands.
    FMSeek64(fd, position, fStart);
    return err;
}

bool DatalogSameType(TDR const& recordType, TDR const& other) {
    // Differences in the bits of 0x13 are tolerated and any other bit is a mismatch: a result of
    // 0x12 masks to 0 and matches, 0x04 survives the mask and does not.
    return (recordType.CmpTD(other, kCmpVariantAs10) & ~0x13) == 0;
}

extern "C" {

Bool32 FPIsDatalogOfType(Path_t** path, DSTM const* typeMap, int32_t typeIndex) {
    // An empty type answers false before the file is opened; after that, any error, a failed open
    // included, also reads as false.
    TDR const type = TypeMapEntry(typeMap, typeIndex);
    if (type.IsEmpty())
        return false;
    File fd = nullptr;
    if (FMOpen(&fd, path, openReadOnly, 1) != mgNoErr)
        return false;
    MgErr const err = DatalogCheckType(fd, type, nullptr, nullptr, nullptr);
    FMClose(fd);
    return err == mgNoErr;
}

}  // extern "C"
