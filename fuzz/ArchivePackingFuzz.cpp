// Reads arbitrary bytes as the zero-suppressed packing of an archive member
// ('CPRF'): a packing that passes the check expands to exactly its stated
// size, one that fails it asks the sink for nothing. The same bytes as the
// plain encoding ('UCRF') write themselves; as a compressed block ('ZCRF')
// they expand or are refused; as a member's resource each is found by id and
// by name, the plain one first.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "editor/archive/ArchiveData.h"
#include "editor/archive/ArchiveDirectory.h"
#include "manager/resfile/ResourceManager.h"

namespace {

constexpr uint32_t kMaxExpanded = 1 << 20;

void Plain(UHandle h, uint8_t const* data, size_t size) {
    ArchiveDataPtr const plain = MakeArchiveData(kUncompDataType, h);
    Check(plain && plain->Check() == mgNoErr && plain->GetSize() == static_cast<int32_t>(size));
    std::vector<uint8_t> out(size + 1);
    StaticOutputBuf sink(out.data(), static_cast<uint32_t>(size));
    Check(plain->WriteToOutput(&sink) == mgNoErr && sink.GetBytesWritten() == size);
    Check(size == 0 || std::memcmp(out.data(), data, size) == 0);
    Check(plain->WriteToOutput(nullptr) == mgArgErr);
    Check(!MakeArchiveData(0, h));
}

void Compressed(UHandle h) {
    ArchiveDataPtr const block = MakeArchiveData(kZCompDataType, h);
    Check(block != nullptr);
    MgErr const checked = block->Check();
    if (checked != mgNoErr || static_cast<uint32_t>(block->GetSize()) > kMaxExpanded)
        return;
    auto const room = static_cast<uint32_t>(block->GetSize());
    std::vector<uint8_t> out(room);
    StaticOutputBuf sink(out.data(), room);
    if (block->WriteToOutput(&sink) == mgNoErr)
        Check(sink.GetBytesWritten() <= room);
    Check(block->WriteToOutput(nullptr) == mgArgErr);
}

// The bytes as the member 0, named "m", of a memory archive, once of each type.
void AsMember(uint8_t const* data, size_t size) {
    static bool const s_resources = InitResourceManager() == mgNoErr;
    Check(s_resources);
    static unsigned char const kName[] = "\001m";
    for (uint32_t type : {kZCompDataType, kCompDataType, kUncompDataType}) {
        RsrcFile_t* ref = nullptr;
        Check(RNewMemFile(&ref, kArchiveCreator, kArchiveFileType) == mgNoErr);
        ArchiveDataPtr none;
        Check(ArchiveGetEntryData(ref, 0, &none) != mgNoErr && !none);
        UHandle member = DSNewHandle(static_cast<uint32_t>(size));
        Check(member != nullptr);
        if (size)
            std::memcpy(*member, data, size);
        if (RAdd(member, ref, type, 0, kName) == mgNoErr) {
            ArchiveDataPtr byId;
            ArchiveDataPtr byName;
            Check(ArchiveGetEntryData(ref, 0, &byId) == mgNoErr && byId);
            Check(ArchiveGetNamedEntryData(ref, kName, &byName) == mgNoErr && byName);
            Check(byId->GetSize() == byName->GetSize());
        } else {
            DSDisposeHandle(member);
        }
        RCloseFile(ref);
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size > 1 << 20)
        return 0;
    UHandle h = DSNewHandle(static_cast<uint32_t>(size));
    Check(h != nullptr);
    if (size)
        std::memcpy(*h, data, size);
    {
        CompData const packing(h);
        MgErr const checked = packing.Check();
        Check(checked == mgNoErr || checked == 13 || checked == mCorruptErr);
        int32_t const n = packing.GetSize();
        uint32_t const room = checked == mgNoErr ? static_cast<uint32_t>(n) : 16;
        // The check bounds the expansion by the bitmap really there.
        Check(checked != mgNoErr || (n > 0 && static_cast<uint64_t>(n) <= 8 * static_cast<uint64_t>(size)));
        std::vector<uint8_t> out(room);
        StaticOutputBuf sink(out.data(), room);
        MgErr const err = packing.WriteToOutput(&sink);
        if (checked != mgNoErr)
            Check(err == checked && sink.GetBytesWritten() == 0);
        else
            Check(err == mCorruptErr || (err == mgNoErr && sink.GetBytesWritten() == room));
        if (err == mgNoErr) {
            // The non-zero bytes are the data bytes, in order.
            uint32_t const bitmap = (room + 7) / 8;
            uint32_t at = 4 + bitmap;
            for (uint32_t k = 0; k < room; ++k)
                if (out[k])
                    Check(at < size && data[at++] == out[k]);
                else if (data[4 + k / 8] & (1u << (k % 8)))
                    Check(at < size && data[at++] == 0);
        }
    }
    Plain(h, data, size);
    Compressed(h);
    DSDisposeHandle(h);
    AsMember(data, size);
    return 0;
}
