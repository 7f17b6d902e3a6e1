#include "FixVI.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "FixCompress.h"
#include "data/flatten/ZBDataWriter.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/sched/VIExecState.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/FourCharCode.h"
#include "manager/text/MD5.h"
#include "typedesc/container/TDBlockHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/core/saved/TDTypeResource.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace {

constexpr uint32_t kVIFileType = FixCode("ZBIN");
constexpr uint32_t kSavedWhole = 0x1;

std::string& BlobDir() {
    static std::string dir;
    return dir;
}

TDR SizedBlock(uint32_t size) {
    TDWBlock block;
    block.SetSize(size);
    return TDR(block);
}

// The information record as int32 fields, so that it flattens big-endian.
TDR InfoRecord() {
    TDWCluster cluster;
    for (size_t i = 0; i < sizeof(DSInfo) / sizeof(int32_t); ++i)
        cluster.AppendEltTD(TDRInt32());
    return TDR(cluster);
}

// A DCO record field by field, so that it flattens big-endian: the widths
// of its fields in order.
TDR DCORecordType() {
    constexpr int kWidths[] = {2, 2, 1, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 4, 4, 4, 4, 4, 1, 1, 1, 1, 4, 4, 4};
    TDWCluster cluster;
    for (int w : kWidths)
        cluster.AppendEltTD(w == 4 ? TDR(TDRInt32()) : w == 2 ? TDR(TDRUInt16()) : TDR(TDRUInt8()));
    return TDR(cluster);
}

// A DCO's datum: its transfer record, then its value.
TDR DCODatumType(TDR const& value) {
    TDWAlignedBlock transfer;
    transfer.SetSize(uint32_t(sizeof(DCOTransferRecord)));
    transfer.SetAlignment(uint16_t(alignof(DCOTransferRecord)));
    TDWCluster cluster;
    cluster.AppendEltTD(TDR(transfer));
    cluster.AppendEltTD(value);
    return TDR(cluster);
}

// The DCO records in place: each names its index, its data block, its
// terminal, its datum and the datum of the description that holds its
// value (inside the block).
void FillDCORecords(FixVIDesc const& desc, FixLayout const& layout, std::vector<uint8_t>& data) {
    for (size_t i = 0; i < desc.dcos.size(); ++i) {
        DCORecord record{};
        record.reserved0 = uint16_t(i);
        record.dataOffset = layout.dcoBlock[i];
        record.terminal = int8_t(desc.dcos[i].terminal);
        record.dataIndex = layout.dcoData[i];
        record.valueOffset = layout.Offset(desc.dcos[i].datum);
        std::memcpy(data.data() + layout.dcoOffset + i * sizeof record, &record, sizeof record);
    }
}

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

FixBytes HandleBytes(UHandle h) {
    FixBytes out;
    if (h) {
        out.assign(*h, *h + DSGetHandleSize(h));
        DSDisposeHandle(h);
    }
    return out;
}

// The default data: every saved entry flattened, big-endian.
MgErr DefaultData(FixVIDesc const& desc, DSTM const& map, FixLayout const& layout, FixBlob const& blob,
                  FixBytes* out) {
    // Room to the last datum's end, which carries no trailing alignment.
    std::vector<uint8_t> data(size_t(map.GetDataSize()) + sizeof(uintptr_t), 0);
    DSInfo info{};
    info.callOffsetIndex = -1;
    info.dcoIndex = -1;
    info.dataIndex176 = 1;
    info.codeOffset = blob.codeEntry;
    info.resumeOffset = blob.resume;
    info.retryOffset = blob.retry;
    info.paramTerminals = layout.paramTerminals;
    info.paramOffset = layout.paramOffset;
    info.paramIndex = layout.paramIndex;
    if (desc.cloneCount > 0) {
        int32_t const at = layout.Offset(desc.clones);
        auto const named = std::find_if(desc.data.begin(), desc.data.end(),
                                        [&](FixDatum const& d) { return d.name == desc.clones; });
        if (named == desc.data.end())
            return mgArgErr;
        info.cloneCount = desc.cloneCount;
        info.cloneOffset = at;
        info.cloneIndex = layout.entries[size_t(named - desc.data.begin())];
    }
    if (!desc.dcos.empty()) {
        info.dcoCount = int32_t(desc.dcos.size());
        info.dcoIndex = layout.dcoIndex;
    }
    std::memcpy(data.data() + layout.infoOffset, &info, sizeof info);
    FillDCORecords(desc, layout, data);
    for (size_t i = 0; i < desc.data.size(); ++i) {
        FixDatum const& d = desc.data[i];
        if (d.initialAt >= 0 && d.initialAt + int32_t(sizeof(int32_t)) <= d.td.DataSizeCore(0))
            std::memcpy(data.data() + layout.offsets[i].second + d.initialAt, &d.initial, sizeof(int32_t));
    }
    HandleOutputBuf buffer(256);
    ZBDataWriter writer(&buffer, desc.version, 0, kBigEndianizer);
    for (uint32_t i = 0; i < map.GetNumEntries(); ++i) {
        DSTMEntry const& e = map.GetEntry(i);
        if (!e.IsVoidData() && (e.GetFlags() & kSavedWhole))
            writer.WriteData(e.GetTD(), data.data() + e.GetDataOffset(), 1);
    }
    if (writer.GetError())
        return writer.GetError();
    *out = HandleBytes(buffer.GetHandle(true));
    return mgNoErr;
}

// A code block without code in this build's words: the header and the
// code-end record.
FixBytes StubBlock() {
    uintptr_t words[13] = {};
    words[1] = kZBProcessorCode;
    words[5] = FourCharCode("code");
    words[7] = 8 * sizeof(uintptr_t);
    words[8] = FourCharCode("CODE");
    words[12] = 8 * sizeof(uintptr_t);
    FixBytes out(sizeof words);
    std::memcpy(out.data(), words, sizeof words);
    return out;
}

// A block of the original target: 32-bit big-endian words, the processor
// in word 1 and "code" in word 5.
FixBytes TargetBlock(uint32_t processor) {
    FixWriter w;
    uint32_t const words[13] = {0, processor, 0, 0, 0, FourCharCode("code"), 0, 32,
                                FourCharCode("CODE"), 0, 0, 0, 32};
    for (uint32_t v : words)
        w.U32(v);
    return w.Take();
}

FixBytes SaveRecord(FixVIDesc const& desc) {
    FixWriter w;
    bool const hasCode = desc.code != FixCodeKind::kNone;
    w.U32(desc.stamp ? desc.stamp : desc.version).U32(desc.viFlags).U32(desc.viFlags2).U32(0);
    w.U16(0x1 | (hasCode ? 0x2 : 0)).U16(0).U16(0).U16(0);
    w.U32(0).U32(0);
    w.U16(uint32_t(desc.priority)).U16(uint32_t(desc.viType)).U32(uint32_t(desc.execSystem));
    w.Raw(FixBytes(28 + 8, 0)).U16(0).U16(0).Raw(FixBytes(16, 0));
    unsigned char digest[MD5Digest::kSize];
    kDefaultPassword.Get(digest);
    w.Raw(digest, sizeof digest);
    return w.Take();
}

bool Omitted(FixVIDesc const& desc, uint32_t type) {
    return std::find(desc.omit.begin(), desc.omit.end(), type) != desc.omit.end();
}

}  // namespace

TDR FixAlignedRoom(uint32_t size, uint16_t alignment) {
    TDWAlignedBlock block;
    block.SetSize(size);
    block.SetAlignment(alignment);
    return TDR(block);
}

TDR FixElementBlock(int32_t count) {
    return FixAlignedRoom(uint32_t(count) * uint32_t(sizeof(QElement)), uint16_t(alignof(QElement)));
}

TDR FixPointerRoom() {
    return FixAlignedRoom(uint32_t(sizeof(void*)), uint16_t(alignof(void*)));
}

int32_t FixLayout::Offset(std::string const& name) const {
    for (auto const& [n, at] : offsets)
        if (n == name)
            return at;
    return -1;
}

MgErr FixTypeMap(FixVIDesc const& desc, std::unique_ptr<DSTM>* map, FixLayout* layout) {
    auto m = std::make_unique<DSTM>();
    uint32_t index = 0;
    if (MgErr const err = m->AppendEntry(DSTMEntry(SizedBlock(uint32_t(kDataSpaceHeaderSize)), 0)))
        return err;
    if (MgErr const err = m->AppendEntry(DSTMEntry(InfoRecord(), kSavedWhole), &index))
        return err;
    *layout = FixLayout{};
    layout->headerSize = kDataSpaceHeaderSize;
    layout->infoOffset = int32_t(m->GetEntry(index).GetDataOffset());
    // A datum that a DCO stands for lives in the DCO's data block, behind
    // its transfer record, where both the code and the panel find it.
    std::vector<std::pair<uint32_t, int32_t>> blocks;  // per datum: entry and block offset
    for (FixDatum const& d : desc.data) {
        bool const ofDCO = std::any_of(desc.dcos.begin(), desc.dcos.end(),
                                       [&](FixDCO const& dco) { return dco.datum == d.name; });
        if (MgErr const err = m->AppendEntry(DSTMEntry(ofDCO ? DCODatumType(d.td) : d.td, d.flags), &index))
            return err;
        int32_t const at = int32_t(m->GetEntry(index).GetDataOffset());
        blocks.emplace_back(index, at);
        int32_t const value = ofDCO ? d.td.AlignDatumCore(at + int32_t(sizeof(DCOTransferRecord)), 0) : at;
        layout->offsets.emplace_back(d.name, value);
        layout->entries.push_back(int32_t(index));
    }
    if (IsTopLevelVIType(desc.viType)) {
        // Pointer-aligned room for the table, filled in when the VI loads.
        int32_t const terminals = desc.conPane.IsEmpty() ? 0 : ConnectorPane(desc.conPane).Count();
        TDWCluster room;
        for (size_t i = 0; i < (ParamTableSize(terminals) + 7) / 8; ++i)
            room.AppendEltTD(TDRInt64());
        if (MgErr const err = m->AppendEntry(DSTMEntry(TDR(room), 0), &index))
            return err;
        layout->paramIndex = int32_t(index);
        layout->paramOffset = int32_t(m->GetEntry(index).GetDataOffset());
        layout->paramTerminals = terminals;
    }
    for (FixDCO const& dco : desc.dcos) {
        auto const it = std::find_if(desc.data.begin(), desc.data.end(),
                                     [&](FixDatum const& d) { return d.name == dco.datum; });
        if (it == desc.data.end())
            return mgArgErr;
        auto const& [entry, at] = blocks[size_t(it - desc.data.begin())];
        layout->dcoData.push_back(int32_t(entry));
        layout->dcoBlock.push_back(at);
    }
    if (!desc.dcos.empty()) {
        TDWCluster table;
        for (size_t i = 0; i < desc.dcos.size(); ++i)
            table.AppendEltTD(DCORecordType());
        if (MgErr const err = m->AppendEntry(DSTMEntry(TDR(table), kSavedWhole), &index))
            return err;
        layout->dcoIndex = int32_t(index);
        layout->dcoOffset = int32_t(m->GetEntry(index).GetDataOffset());
    }
    layout->dataSize = int32_t(m->GetDataSize());
    *map = std::move(m);
    return mgNoErr;
}

std::string FixLayoutHeader(FixVIDesc const& desc, FixLayout const& layout) {
    std::string const p = Upper(desc.prefix);
    std::ostringstream s;
    s << "/* The data-space layout of " << desc.prefix << ", written by the fixture generator. */\n"
      << "#ifndef ZB_FIX_" << p << "_LAYOUT_H\n#define ZB_FIX_" << p << "_LAYOUT_H\n"
      << "#define " << p << "_HEADER_SIZE " << layout.headerSize << "\n"
      << "#define " << p << "_INFO " << layout.infoOffset << "\n";
    for (size_t i = 0; i < layout.offsets.size(); ++i) {
        std::string const name = p + "_" + Upper(layout.offsets[i].first);
        s << "#define " << name << " " << layout.offsets[i].second << "\n"
          << "#define " << name << "_TYPE " << layout.entries[i] << "\n";
    }
    s << "#define " << p << "_DATA_SIZE " << layout.dataSize << "\n#endif\n";
    return s.str();
}

void FixSetBlobDir(std::string const& dir) {
    BlobDir() = dir;
}

std::string const& FixBlobDir() {
    return BlobDir();
}

bool FixLoadBlob(std::string const& name, FixBlob* blob) {
    if (BlobDir().empty())
        return false;
    std::ifstream bin(BlobDir() + "/" + name + ".bin", std::ios::binary);
    std::ifstream manifest(BlobDir() + "/" + name + ".manifest");
    if (!bin || !manifest)
        return false;
    blob->image.assign(std::istreambuf_iterator<char>(bin), std::istreambuf_iterator<char>());
    std::string key;
    long value = 0;
    while (manifest >> key >> value) {
        int32_t const v = int32_t(value);
        if (key == "zb_init_code_ptrs")
            blob->initCodePtrs = v;
        else if (key == "zb_code_entry")
            blob->codeEntry = v;
        else if (key == "zb_resume")
            blob->resume = v;
        else if (key == "zb_retry")
            blob->retry = v;
        else if (key == "zb_code_end")
            blob->codeEnd = v;
    }
    return !blob->image.empty();
}

MgErr FixLinkInfo(uint32_t objType, std::string const& name, std::vector<FixLinkRecord> const& records,
                  FixBytes* out) {
    HandleOutputBuf buffer(64);
    ZBDataWriter w(&buffer, kFixVersion, 0, kBigEndianizer);
    size_t const n = name.size() < 255 ? name.size() : 255;
    w.WriteI16(1);
    w.Write4Char(int32_t(objType));
    w.WriteU8(uint8_t(n));
    w.WriteBytes(name.data(), uint32_t(n));
    if ((1 + n) % 2)
        w.WriteU8(0);
    w.WriteI16(0);
    w.WriteI32(int32_t(records.size()));
    for (FixLinkRecord const& record : records) {
        w.WriteI16(2);
        if (MgErr const err = record(w))
            return err;
    }
    w.WriteI16(3);
    if (MgErr const err = w.GetError())
        return err;
    *out = HandleBytes(buffer.GetHandle(true));
    return mgNoErr;
}

MgErr FixBuildVIInto(FixVIDesc const& desc, FixResFile& file) {
    std::unique_ptr<DSTM> map;
    FixLayout layout;
    if (MgErr const err = FixTypeMap(desc, &map, &layout))
        return err;
    FixBlob blob;
    FixBytes block;
    switch (desc.code) {
        case FixCodeKind::kBlob:
            block = FixLoadBlob(desc.blob, &blob) ? blob.image : StubBlock();
            break;
        case FixCodeKind::kTargetFormat:
            block = TargetBlock(desc.foreignProcessor);
            break;
        case FixCodeKind::kNone:
            break;
    }
    FixBytes defaults, packedDefaults, packedCode;
    if (MgErr const err = DefaultData(desc, *map, layout, blob, &defaults))
        return err;
    if (MgErr const err = FixCompress(defaults, &packedDefaults))
        return err;
    if (desc.corruptDefaults && packedDefaults.size() > 8)
        std::fill(packedDefaults.begin() + 4, packedDefaults.end(), uint8_t(0xA5));
    if (!block.empty())
        if (MgErr const err = FixCompress(block, &packedCode))
            return err;
    TDR conPane = desc.conPane;
    if (conPane.IsEmpty())
        conPane = TDR(TDWFunction());

    if (!Omitted(desc, FixCode("ZBSR")))
        file.Add(FixCode("ZBSR"), 0, SaveRecord(desc));
    if (!Omitted(desc, FixCode("CONP")))
        file.Note(WriteTypeResource(0, file.Refnum(), FixCode("CONP"), desc.version, conPane));
    if (!Omitted(desc, FixCode("TM80")))
        file.Note(map->WriteToResource(0, file.Refnum(), desc.version));
    file.Add(FixCode("DFDS"), 0, packedDefaults);
    FixBytes dsInfo, viInfo;
    file.Note(FixLinkInfo(FixCode("VIDS"), desc.viName, desc.dsLinks, &dsInfo));
    file.Note(FixLinkInfo(FixCode("ZBIN"), desc.viName, desc.viLinks, &viInfo));
    file.Add(FixCode("LIds"), 0, dsInfo);
    if (!packedCode.empty())
        file.Add(FixCode("VICD"), 0, packedCode);
    if (!Omitted(desc, FixCode("LIvi")))
        file.Add(FixCode("LIvi"), 0, viInfo);
    for (FixResource const& r : desc.extra)
        file.Add(r.type, r.id, r.bytes);
    return file.Error();
}

MgErr FixBuildVI(FixVIDesc const& desc, FixBytes* out) {
    FixResFile file(kVIFileType);
    if (MgErr const err = FixBuildVIInto(desc, file))
        return err;
    return file.Image(out);
}
