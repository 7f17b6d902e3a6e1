// Reads arbitrary bytes as a flattened link identity at either layout (the
// first byte picks the layout and whether a base identity is given), from an
// exact-size copy, so that no read goes past the bytes. An identity read
// without error is consistent, and writes and reads back as itself. Read
// again without a place for the error, it reads alike; without a reader, or
// with neither a base nor a context, nothing is read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/PathManager.h"
#include "vi/LinkIdentity.h"

namespace {

constexpr uint32_t kVersions[] = {0x08002108, 0x08002107};

ZBContext* const kContext = reinterpret_cast<ZBContext*>(0x1000);

// The identity the stream is read relative to: no context, an absolute path.
LinkIdentity const& Base() {
    static unsigned char const kName[] = "\x07" "main.vi";
    static unsigned char const kFolder[] = "\x04" "base";
    static unsigned char const kDrive[] = "\x01" "c";
    static Path_t** const s_path = FMakePath(nullptr, fAbsPath, kDrive, kFolder, kName, nullptr);
    static LinkIdentity const s_base(kName, nullptr, s_path, LinkIdentity::kNotArchiveMember);
    return s_base;
}

void CheckConsistent(LinkIdentity const& id) {
    Check(!id.IsEmpty());
    CPStrList const& names = id.GetName();
    int64_t length = names.Count() > 0 ? names.Count() - 1 : 0;
    for (int32_t i = 0; i < names.Count(); ++i)
        length += names.Get(i)[0];
    LStr const* const joined = id.GetQualifiedName();
    Check(joined && joined->cnt == length);
    unsigned char const* const p = id.GetQualifiedPName();
    Check(p[0] == (length > 254 ? 254 : length) && p[p[0] + 1] == 0);
    Check(std::memcmp(p + 1, joined->str + (joined->cnt - p[0]), p[0]) == 0);
    Check(id.GetHash() >= 0 && id.GetHash() < LinkIdentity::kHashBuckets);
    Check(id.Compare(id) == 0 && id == id && !(id < id));
}

// Written again at the version and read the same way, the identity is the
// same instance.
void WriteAndReadBack(LinkIdentity const& id, uint32_t version, LinkIdentity const* base) {
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    Check(id.Flatten(&writer, nullptr) == mgNoErr);
    HandleOutputBuf relative(0);
    ZBDataWriter relativeWriter(&relative, version, 0, kBigEndianizer);
    Check(id.Flatten(&relativeWriter, &Base()) == mgNoErr);
    DSHandle const h = out.GetHandle(false);
    Check(h != nullptr);
    std::vector<uint8_t> const bytes(*h, *h + DSGetHandleSize(h));
    MemInputBuf input(bytes.data(), uint32_t(bytes.size()));
    ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
    MgErr err = mgNoErr;
    LinkIdentity const again(&err, &reader, base, base ? nullptr : kContext);
    Check(err == mgNoErr);
    // The old layout ends its names at an empty one.
    bool hasEmpty = false;
    for (int32_t i = 0; i < id.GetName().Count(); ++i)
        hasEmpty |= id.GetName().Get(i)[0] == 0;
    if (version > 0x08002107 || !hasEmpty)
        Check(again.CompareWithPath(id) == 0);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size < 1 || size > (1u << 20))
        return 0;
    uint32_t const version = kVersions[data[0] & 1];
    LinkIdentity const* const base = data[0] & 2 ? &Base() : nullptr;
    std::unique_ptr<uint8_t[]> const copy(new uint8_t[size - 1 ? size - 1 : 1]);
    std::memcpy(copy.get(), data + 1, size - 1);
    MemInputBuf input(copy.get(), uint32_t(size - 1));
    ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
    MgErr err = mgNoErr;
    LinkIdentity const id(&err, &reader, base, base ? nullptr : kContext);
    Check(input.GetBytesRead() <= size - 1);
    {
        MemInputBuf again(copy.get(), uint32_t(size - 1));
        ZBDataReader againReader(&again, version, nullptr, 0, kBigEndianizer);
        LinkIdentity const quiet(nullptr, &againReader, base, base ? nullptr : kContext);
        Check(quiet.IsEmpty() == (err != mgNoErr));
        MgErr refused = mgNoErr;
        LinkIdentity const unplaced(&refused, &againReader, nullptr, nullptr);
        Check(refused == bogusError && unplaced.IsEmpty());
        LinkIdentity const unread(&refused, nullptr, base, kContext);
        Check(refused == mgArgErr && unread.IsEmpty());
    }
    if (err != mgNoErr) {
        Check(id.IsEmpty());
        return 0;
    }
    CheckConsistent(id);
    if (!base)
        return 0;
    WriteAndReadBack(id, version, base);
    return 0;
}
