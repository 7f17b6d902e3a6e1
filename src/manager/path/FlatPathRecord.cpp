#include "manager/path/FlatPathRecord.h"

#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathRecord.h"

namespace {

constexpr uint8_t kMagic[4] = {'P', 'T', 'H', '0'};
constexpr uint32_t kHeadSize = 8;
constexpr uint32_t kNullRecordSize = 12;

// True when the fields describe a path whose components exactly fill their bytes.
bool IsConsistent(int32_t type, int32_t count, uint8_t const* components, uint32_t bytes) {
    if (type < fAbsPath || type > fUNCPath || count < 0 || (type == fNotAPath && count != 0))
        return false;
    uint32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (at >= bytes)
            return false;
        at += 1u + components[at];
        if (at > bytes)
            return false;
    }
    return at == bytes;
}

}  // namespace

uint32_t WriteFlatPath(Path_t** p, OutputBuf* out, Endianizer const* e) {
    if (!e)
        e = &kBigEndianizer;
    pathrec::View v;
    const bool present = pathrec::Read(p, &v);
    const uint32_t length = present ? pathrec::kHeaderSize + static_cast<uint32_t>(v.bytes) : 0;
    const uint32_t size = present ? length + kHeadSize : kNullRecordSize;
    if (!out)
        return size;
    MgErr err = mgNoErr;
    uint8_t* rec = out->GetDataPointer(size, err);
    if (!rec || err != mgNoErr)
        return size;
    std::memcpy(rec, kMagic, sizeof kMagic);
    e->Write4ByteVal(&length, rec + 4);
    if (!present) {
        std::memset(rec + kHeadSize, 0, 4);
        return size;
    }
    const int16_t type = v.type;
    const int16_t count = v.count;
    e->Write2ByteVal(&type, rec + 8);
    e->Write2ByteVal(&count, rec + 10);
    if (v.bytes > 0)
        std::memcpy(rec + 12, v.components, static_cast<size_t>(v.bytes));
    return size;
}

MgErr ReadFlatPath(InputBuf* in, Path_t*** var, Endianizer const* e) {
    if (!in)
        return mgArgErr;
    if (!e)
        e = &kBigEndianizer;
    MgErr err = mgNoErr;
    uint8_t const* head = in->GetDataPointer(kHeadSize, err, nullptr, 0);
    if (!head)
        return err != mgNoErr ? err : mCorruptErr;
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0)
        return mCorruptErr;
    const uint32_t length = static_cast<uint32_t>(e->ReadALong(head + 4));

    if (length < static_cast<uint32_t>(pathrec::kHeaderSize)) {
        if (!in->GetDataPointer(4, err, nullptr, 0))
            return err != mgNoErr ? err : mCorruptErr;
        return var && *var ? mgArgErr : mgNoErr;
    }
    if (length > static_cast<uint32_t>(pathrec::kMaxDataSize))
        return mCorruptErr;
    uint8_t const* data = in->GetDataPointer(length, err, nullptr, 0);
    if (!data)
        return err != mgNoErr ? err : mCorruptErr;
    const int16_t type = static_cast<int16_t>(e->ReadAWord(data));
    const int16_t count = static_cast<int16_t>(e->ReadAWord(data + 2));
    const uint32_t bytes = length - pathrec::kHeaderSize;
    if (!IsConsistent(type, count, data + pathrec::kHeaderSize, bytes))
        return mCorruptErr;
    if (!var)
        return mgNoErr;

    if (*var) {
        if (DSSetHSzClr(reinterpret_cast<UHandle>(*var), length) != mgNoErr)
            return mFullErr;
    } else {
        *var = pathrec::NewHandle(static_cast<int32_t>(length));
        if (!*var)
            return mFullErr;
    }
    (**var)->type = type;
    (**var)->count = count;
    if (bytes > 0)
        std::memcpy(pathrec::Components(*var), data + pathrec::kHeaderSize, bytes);
    return mgNoErr;
}

extern "C" int32_t FFlattenPath(Path_t** p, void* buf) {
    const uint32_t size = WriteFlatPath(p, nullptr, &kBigEndianizer);
    if (buf) {
        StaticOutputBuf out(buf, size);
        WriteFlatPath(p, &out, &kBigEndianizer);
    }
    return static_cast<int32_t>(size);
}

extern "C" int32_t FUnFlattenPath(void const* buf, Path_t*** var) {
    if (!buf)
        return 0;
    // The record's own length bounds the read.
    auto const* head = static_cast<uint8_t const*>(buf);
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0)
        return 0;
    const uint32_t length = static_cast<uint32_t>(GetALong(head + 4));
    if (length > static_cast<uint32_t>(pathrec::kMaxDataSize))
        return 0;
    const uint32_t size = kHeadSize + (length < 4 ? 4 : length);
    MemInputBuf in(buf, size);
    if (ReadFlatPath(&in, var, &kBigEndianizer) != mgNoErr)
        return 0;
    return static_cast<int32_t>(in.GetBytesRead());
}

extern "C" int32_t FUnFlattenPathFromBuffer(void const* buf, Path_t*** var, int32_t len) {
    const int32_t failed = static_cast<int32_t>(static_cast<uint32_t>(len) + 1u);
    if (!buf || len < 0)
        return failed;
    MemInputBuf in(buf, static_cast<uint32_t>(len));
    if (ReadFlatPath(&in, var, &kBigEndianizer) != mgNoErr)
        return failed;
    return static_cast<int32_t>(in.GetBytesRead());
}
