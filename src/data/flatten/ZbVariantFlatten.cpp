#include "data/flatten/ZbVariantFlatten.h"

#include <algorithm>

#include "data/core/DataBuiltInTDs.h"
#include "data/core/DefaultData.h"
#include "data/flatten/DefaultDataRoom.h"
#include "data/flatten/FlattenVersion.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/report/DebugStream.h"
#include "manager/report/HookCensus.h"
#include "typedesc/core/flat/TDDataBlock.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/core/saved/TDSavedTypeList.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/ZbVariantFlatten";
constexpr MgErr kBadData = 74;
// The least length word: the word itself.
constexpr uint32_t kLeastLength = 4;
constexpr uint32_t kInitialStringSize = 4096;
// Default string room a variant's datum may take: this many bytes per byte
// of input left, and this many beyond.
constexpr uint64_t kRoomPerByteLeft = 16;
constexpr uint64_t kRoomSlack = 1 << 16;

HookSlot<ZBContext* (*)(uint32_t)> gResolveAppRef{"data.SetZbVariantContextHooks.resolveAppRef"};
HookSlot<ZBContext* (*)()> gMyComputerContext{"data.SetZbVariantContextHooks.myComputer"};

// Variants being read on this thread, each one level.
thread_local uint32_t tReadDepth = 0;

class ReadDepth {
public:
    ReadDepth() { ++tReadDepth; }
    ~ReadDepth() { --tReadDepth; }
    ReadDepth(ReadDepth const&) = delete;
    ReadDepth& operator=(ReadDepth const&) = delete;
    bool TooDeep() const { return tReadDepth > kMaxNestingDepth; }
};

uint32_t BytesWritten(ZBDataWriter* writer) {
    OutputBuf* const buffer = writer->GetBuffer();
    return buffer ? buffer->GetBytesWritten() : 0;
}

// Points the writer at a counting buffer while it lives.
class CountingScope {
public:
    explicit CountingScope(ZBDataWriter* writer) : m_writer(writer), m_before(writer->SwapBuffer(&m_counter)) {}
    ~CountingScope() { m_writer->SwapBuffer(m_before); }
    CountingScope(CountingScope const&) = delete;
    CountingScope& operator=(CountingScope const&) = delete;
    uint32_t Counted() const { return m_counter.GetBytesWritten(); }

private:
    PreflightOutputBuf m_counter;
    ZBDataWriter* m_writer;
    OutputBuf* m_before;
};

bool IsCounting(ZBDataWriter* writer) {
    OutputBuf* const buffer = writer->GetBuffer();
    return !buffer || dynamic_cast<PreflightOutputBuf*>(buffer) != nullptr;
}

TDR TypeOf(ZbVariant const& variant) {
    return variant.GetType().IsEmpty() ? DataBuiltInTD(kBuiltInVoid) : variant.GetType();
}

// The type, the datum and the attribute list; the bytes counted for a type
// that a sizing pass does not write.
int64_t WriteFields(ZbVariant const& variant, ZBDataWriter* writer, int32_t sizing) {
    TDR const type = TypeOf(variant);
    int64_t counted = 0;
    if (sizing && writer->GetVersion() > kLastFlatTDVersion) {
        int32_t size = 0;
        if (MgErr const err = GetSavedSizeOfType(type, writer->GetVersion(), &size))
            writer->SetError(err);
        counted = size;
    } else {
        writer->WriteTD(type);
    }
    if (variant.GetData())
        writer->WriteData(type, variant.GetData(), 1);
    UHandle const attributes = variant.GetAttributeList();
    writer->WriteData(ZbVariantAttrListTD(), &attributes, 1);
    return counted;
}

// The word: the version, or the form's whole length. A writer that only
// counts needs no length, only its 4 bytes.
void WriteLeadWord(ZbVariant const& variant, ZBDataWriter* writer) {
    if (writer->GetVersion() > kLastFlatTDVersion || IsCounting(writer)) {
        writer->WriteU32(writer->GetVersion());
        return;
    }
    uint32_t length = 0;
    {
        CountingScope counting(writer);
        writer->WriteU32(0);
        WriteFields(variant, writer, 0);
        length = counting.Counted();
    }
    writer->WriteU32(length);
}

// The major number in two decimal digits above 7, the stage 2, 4, 6 or 8.
bool LooksLikeVersion(uint32_t word) {
    uint32_t const major = (word >> 28) * 10 + ((word >> 24) & 0xF);
    uint32_t const stage = (word >> 12) & 0xF;
    return major > 7 && (stage == 2 || stage == 4 || stage == 6 || stage == 8);
}

void FreeBlock(TDR const& type, void* block) {
    if (!block)
        return;
    type.DeflateData(block, kDeflateDispose);
    DSDisposePtr(static_cast<UPtr>(block));
}

uint32_t Position(ZBDataReader& reader) {
    return reader.GetBuffer() ? reader.GetBuffer()->GetBytesRead() : 0;
}

// Whether the input still holds the least stream form of a datum of the
// type, and the room its default datum and the elements of its arrays
// allocate is at most a small multiple of the bytes left: a type read from
// the input makes no datum far larger than the input.
bool InputHolds(ZBDataReader& reader, TDR const& type) {
    InputBuf* const buffer = reader.GetBuffer();
    if (!buffer)
        return false;
    ZBDataWriter sizer(nullptr, reader.GetVersion(), 0, reader.GetEndianizer());
    int64_t const least = sizer.FlatSize(type, nullptr);
    int64_t const left = static_cast<int64_t>(buffer->GetSize()) - buffer->GetBytesRead();
    return least >= 0 && least <= left &&
           DataRoomFitsInput(type.GetTDImpPtr().get(), left, left, kRoomPerByteLeft, kRoomSlack);
}

MgErr Refuse(ZBDataReader& reader, MgErr err) {
    reader.SetError(err);
    return err;
}

// Type, datum and attributes into the variant, whose value becomes void
// first; on failure it stays void.
MgErr ReadInto(ZBDataReader& reader, ZbVariant* variant) {
    if (MgErr const err = variant->ClearContents(0))
        return err;
    uint32_t const start = Position(reader);
    uint32_t const word = reader.ReadU32();
    if (MgErr const err = reader.GetError())
        return err;
    bool const versioned = reader.GetVersion() > kLastFlatTDVersion && LooksLikeVersion(word);
    if (!versioned && word < kLeastLength)
        return Refuse(reader, kBadData);
    ZBDataReader::VersionOverride const version(reader, versioned ? word : kVariantLengthFormVersion);
    TDR type = reader.ReadTD();
    if (MgErr const err = reader.GetError())
        return err;
    if (type.IsEmpty())
        type = DataBuiltInTD(kBuiltInVoid);
    void* block = nullptr;
    if (int32_t const size = type.DataSizeCore(0); size > 0) {
        if (!InputHolds(reader, type))
            return Refuse(reader, kImplausibleDataSize);
        block = DSNewPClr(static_cast<uint32_t>(size));
        if (!block)
            return Refuse(reader, mFullErr);
        MgErr err = InflateDefDataTDR(type, block);
        if (!err) {
            reader.ReadData(type, block, 1);
            err = reader.GetError();
        }
        if (err) {
            FreeBlock(type, block);
            return Refuse(reader, err);
        }
    }
    reader.ReadData(ZbVariantAttrListTD(), variant->AttributeListSlot(), 1);
    MgErr err = reader.GetError();
    if (!err && !versioned && Position(reader) - start != word)
        err = Refuse(reader, kBadData);
    if (err) {
        FreeBlock(type, block);
        return err;
    }
    variant->AdoptDatum(type, block);
    variant->CheckSanity(1);
    return mgNoErr;
}

MgErr ReadVariant(ZBDataReader& reader, ZbVariant** slot) {
    ReadDepth const depth;
    if (depth.TooDeep()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "variants nested too deep";
        return Refuse(reader, kBadData);
    }
    ZbVariantPtr temporary;
    ZbVariant* variant = slot ? *slot : nullptr;
    if (!variant) {
        variant = NewZbVariant();
        if (!variant)
            return Refuse(reader, mFullErr);
        if (slot)
            *slot = variant;
        else
            temporary.reset(variant);
    }
    MgErr const err = ReadInto(reader, variant);
    if (slot && variant->IsEmpty()) {
        ZbVariantDestroy(variant);
        *slot = nullptr;
    }
    return err;
}

}  // namespace

int32_t ZbVariantFlattenInternal(ZbVariant const* variant, ZBDataWriter* writer, int32_t sizing) {
    if (!writer) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "ZbVariantFlattenInternal : dst was NULL";
        return 0;
    }
    if (writer->GetError())
        return 0;
    ZbVariant const empty;
    if (!variant)
        variant = &empty;
    else
        variant->CheckSanity(1);
    // Readers take the fields of the length form at kVariantLengthFormVersion
    // (16-bit Booleans below it would read as bytes), so an older writer
    // writes them in that form.
    ZBDataWriter::VersionOverride const form(*writer, std::max(writer->GetVersion(), kVariantLengthFormVersion));
    uint32_t const start = BytesWritten(writer);
    WriteLeadWord(*variant, writer);
    int64_t const counted = WriteFields(*variant, writer, sizing);
    int64_t const total = counted + (BytesWritten(writer) - start);
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

int32_t VariantFlattenToWriter(ZbVariant const* variant, ZBDataWriter* writer) {
    return writer ? ZbVariantFlattenInternal(variant, writer, 0) : VariantFlatSize(variant, nullptr);
}

int32_t VariantFlatSize(ZbVariant const* variant, ZBDataWriter* writer) {
    if (!writer) {
        PreflightOutputBuf counter;
        ZBDataWriter own(&counter, gZBVersion, 0, kBigEndianizer);
        return ZbVariantFlattenInternal(variant, &own, 1);
    }
    CountingScope const counting(writer);
    return ZbVariantFlattenInternal(variant, writer, 1);
}

MgErr UnFlattenZbVariant(BinDataReader* reader, ZbVariant** slot) {
    if (!reader)
        return mgArgErr;
    if (auto* const own = dynamic_cast<ZBDataReader*>(reader))
        return ReadVariant(*own, slot);
    // Another reader of flattened data lends its input, version and options.
    uint32_t const version = ReaderDataVersion(reader);
    ZBDataReader lent(reader->GetBuffer(), version ? version : gZBVersion, nullptr, ReaderDataFlags(reader),
                      reader->GetEndianizer());
    ReadVariant(lent, slot);
    return lent.TakeError();
}

void SetZbVariantContextHooks(ZBContext* (*resolveAppRef)(uint32_t), ZBContext* (*myComputer)()) {
    gResolveAppRef.store(resolveAppRef);
    gMyComputerContext.store(myComputer);
}

extern "C" MgErr ZbVariantFlattenExp(ZbVariant* variant, LStr*** dst, uint32_t version) {
    if (!dst)
        return mgArgErr;
    LStrOutputBuf buffer(nullptr, kInitialStringSize);
    MgErr err = mgNoErr;
    {
        ZBDataWriter writer(&buffer, version, 0, kBigEndianizer);
        VariantFlattenToWriter(variant, &writer);
        err = writer.GetError();
    }
    if (err)
        return err;
    LStrHandle const text = buffer.GetLStr(true);
    if (!text)
        return mFullErr;
    if (*dst)
        DSDisposeHandle(reinterpret_cast<UHandle>(*dst));
    *dst = text;
    return mgNoErr;
}

extern "C" MgErr ZbVariantUnFlattenExp(ZbVariant** slot, int32_t size, void const* data, uint32_t version,
                                       uint32_t appRef) {
    if (size < 0)
        return mgArgErr;
    ZBContext* (*const myComputer)() = gMyComputerContext.load();
    ZBContext* context = myComputer ? myComputer() : nullptr;
    if (appRef) {
        ZBContext* (*const resolve)(uint32_t) = gResolveAppRef.load();
        context = resolve ? resolve(appRef) : nullptr;
        if (!context)
            return kNoSuchApplication;
    }
    MemInputBuf input(data, static_cast<uint32_t>(size));
    ZBDataReader reader(&input, version, context, 0, kBigEndianizer);
    return UnFlattenZbVariant(&reader, slot);
}
