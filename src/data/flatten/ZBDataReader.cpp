/*
 * Reads Booleans, type descriptors and typed data from a binary stream, choosing the form of the
 * first two by the reader's version. ReadTD takes either a list of type records or one old flat
 * descriptor, and both paths end in a descriptor or in an error set on the reader. ReadData passes
 * the reader itself to the descriptor, which calls back for its bytes. VersionOverride changes the
 * version for a scope and so switches these choices.
 */
#include "data/flatten/ZBDataReader.h"

#include <memory>

#include "data/flatten/FlattenVersion.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/ZBDataReader";
constexpr MgErr kBadData = 74;
constexpr MgErr kNotStandardForm = 53;
// An old-form descriptor holds at least its size word and its type word.
constexpr uint32_t kLeastOldTDSize = 4;

}  // namespace

ZBDataReader::ZBDataReader(InputBuf* buffer, uint32_t version, ZBContext* context, uint32_t flags,
                           Endianizer const& endianizer)
    : TDDataReader(buffer, version, context, flags, endianizer) {}

ZBDataReader::~ZBDataReader() {
    // An error still held at the end is reported here; one fetched with TakeError has been cleared
    // and is not.
    if (m_error)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "ZBDataReader finished with " << m_error << " error";
}

uint8_t ZBDataReader::ReadBool() {
    if (GetVersion() > kLastWordBooleanVersion)
        return ReadU8();
    // Bit 15 alone decides: 0x8000 gives 1 and 0x7FFF gives 0.
    return (ReadU16() & 0x8000) ? 1 : 0;
}

TDR ZBDataReader::ReadTD() {
    if (GetError())
        return TDR();
    return GetVersion() > kLastFlatTDVersion ? ReadTypeList() : ReadOldFlatTD();
}

// u32 record count, the records, then a list count of 0 (no type) or 1 and
// the index of the listed record.
TDR ZBDataReader::ReadTypeList() {
    // A separate reader over the same buffer takes the records in, so its errors have to be
    // carried over to this one by hand.
    TDDataReader list(m_buffer, GetVersion(), GetContext(), GetFlags(), m_endianizer);
    uint32_t const records = list.ReadU32();
    for (uint32_t i = 0; i < records && !list.GetError(); ++i) {
        TDImpPtr const& td = ConstructEltTD(&list);
        // No descriptor and no error is taken as a lack of memory.
        if (!td && !list.GetError())
            list.SetError(mFullErr);
    }
    int32_t const listed = list.GetError() ? 0 : list.ReadFlatTypeIndex();
    if (MgErr const err = list.GetError()) {
        SetError(err);
        return TDR();
    }
    if (listed == 0)
        return TDR();
    if (listed != 1) {
        SetError(kBadData);
        return TDR();
    }
    TDImpPtr const td = list.ReadTDRef();
    if (MgErr const err = list.GetError()) {
        SetError(err);
        return TDR();
    }
    if (!td)
        SetError(kBadData);
    return td ? TDR(td, 1) : TDR();
}

// A flat descriptor in the standard (big-endian) order, its size word first.
TDR ZBDataReader::ReadOldFlatTD() {
    uint32_t const size = ReadU16();
    if (GetError())
        return TDR();
    // Whatever the converter, the form is accepted only when it reads the
    // standard order (00 0A as 10); before the size it read is trusted.
    static constexpr uint8_t kTen[2] = {0x00, 0x0A};
    if (m_endianizer.ReadAWord(kTen) != 10) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "we can only load TDs from standard form";
        SetError(kNotStandardForm);
        return TDR();
    }
    // The size counts its own word, so a size of 0 or 1 would make size - 2 below wrap to a huge
    // unsigned length.
    if (size < kLeastOldTDSize) {
        SetError(kBadData);
        return TDR();
    }
    ZBPtrBlock const block(reinterpret_cast<uint8_t*>(DSNewPtr(size)));
    if (!block) {
        SetError(mFullErr);
        return TDR();
    }
    // The size word has already left the stream, so it is put back in front of the rest: for a
    // size of 8 the block gets 00 08 and then 6 bytes read.
    auto const word = static_cast<uint16_t>(size);
    m_endianizer.Write2ByteVal(&word, block.get());
    ReadBytes(block.get() + 2, size - 2);
    if (GetError())
        return TDR();
    TDR td = TDRFromFlatTD(block.get(), size, 0, GetVersion());
    if (td.IsEmpty())
        SetError(kBadData);
    return td;
}

int32_t ZBDataReader::ReadData(TDR const& td, void* data, int32_t count) {
    if (GetError() || td.IsEmpty())
        return 0;
    int32_t err = 0;
    int32_t const consumed = td.ReadData(this, data, count, &err);
    // Set only on failure, so a good read passes no code to SetError.
    if (err)
        SetError(err);
    return consumed;
}

// The version is saved before it is changed, so nested overrides unwind in order; the reader must
// outlive the override.
ZBDataReader::VersionOverride::VersionOverride(ZBDataReader& reader, uint32_t version)
    : m_reader(reader), m_saved(reader.GetVersion()) {
    m_reader.SetVersion(version);
}

ZBDataReader::VersionOverride::~VersionOverride() {
    m_reader.SetVersion(m_saved);
}
