/*
 * Gives access to a member's data, stored in one of three forms, through objects that tell the
 * expanded size and write the expanded bytes to an output. A lookup tries the resource types in
 * the order of a table, and the type that is found picks the class wrapping the handle. On
 * destruction the wrapper releases the handle, unless the resource's attributes say that it was
 * changed or must be kept.
 */
#include "editor/archive/ArchiveData.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "manager/numeric/ByteOrder.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/RsrcErrors.h"
#include "panel/formats/ZCompress.h"

namespace {

// The order is the search order: a member with data of several types is read from the first one
// listed.
constexpr uint32_t kDataTypes[] = {kUncompDataType, kCompDataType, kZCompDataType};
constexpr MgErr kNoDataErr = 13;
constexpr uint32_t kBitmapOffset = 4;
constexpr int32_t kKeepDataAttr = 0x04;
constexpr int32_t kChangedAttr = 0x02;

}  // namespace

ArchiveData::~ArchiveData() {
    int32_t attrs = 0;
    // Only a resource's handle is released; changed data would be lost.
    if (m_handle && RGetAttrs(m_handle, &attrs) == mgNoErr && !(attrs & (kKeepDataAttr | kChangedAttr)))
        RRelease(m_handle);
}

uint32_t ArchiveData::Length() const {
    return m_handle && *m_handle ? static_cast<uint32_t>(DSGetHandleSize(m_handle)) : 0;
}

int32_t UncompData::GetSize() const {
    return static_cast<int32_t>(Length());
}

MgErr UncompData::WriteToOutput(OutputBuf* out) const {
    if (!out)
        return mgArgErr;
    uint32_t const total = Length();
    MgErr err = mgNoErr;
    for (uint32_t done = 0; done < total;) {
        // Going piece by piece limits the room asked of the output at one time; the last piece is
        // whatever remains.
        uint32_t const piece = std::min(total - done, kUncompCopyPiece);
        uint8_t* room = out->GetDataPointer(piece, err);
        if (err)
            break;
        // Null without an error: a sink that only counts.
        if (room)
            std::memcpy(room, Bytes() + done, piece);
        done += piece;
    }
    return err;
}

int32_t CompData::GetSize() const {
    return Length() >= 4 ? GetALong(Bytes()) : 0;
}

// The block holds a 4-byte expanded size, one bit for each expanded byte, then the stored bytes. A
// size of 20 needs 3 bitmap bytes, so a block shorter than 7 bytes is corrupt. Whether enough
// stored bytes follow is found only while expanding.
MgErr CompData::Check() const {
    uint32_t const length = Length();
    if (length < kBitmapOffset)
        return kNoDataErr;
    // Held in 64 bits so that rounding up by 7 cannot overflow for sizes near INT32_MAX.
    int64_t const n = GetALong(Bytes());
    if (n == 0)
        return kNoDataErr;
    if (n < 0 || kBitmapOffset + (n + 7) / 8 > length)
        return mCorruptErr;
    return mgNoErr;
}

MgErr CompData::WriteToOutput(OutputBuf* out) const {
    if (MgErr err = Check())
        return err;
    if (!out)
        return mgArgErr;
    uint8_t const* const bytes = Bytes();
    uint32_t const length = Length();
    uint32_t const n = static_cast<uint32_t>(GetALong(bytes));
    // The stored bytes start right after the bitmap, at offset 7 for a size of 20.
    uint32_t data = kBitmapOffset + (n + 7) / 8;
    for (uint32_t done = 0; done < n;) {
        uint32_t const chunk = std::min(n - done, kCompExpandChunk);
        MgErr err = mgNoErr;
        uint8_t* room = out->GetDataPointer(chunk, err);
        if (err)
            return err;
        for (uint32_t k = 0; k < chunk; ++k, ++done) {
            // Bits count from the lowest: output byte 10 is bit 2 of the second bitmap byte. A
            // clear bit yields a zero, a set bit takes the next stored byte.
            uint8_t const bits = bytes[kBitmapOffset + done / 8];
            uint8_t value = 0;
            if (bits & (1u << (done % 8))) {
                // Tested for an output that only counts as well, so a block cut short gives an
                // error there too.
                if (data >= length)
                    return mCorruptErr;
                value = bytes[data++];
            }
            if (room)
                room[k] = value;
        }
    }
    return mgNoErr;
}

int32_t ZCompData::GetSize() const {
    return Length() >= 4 ? GetALong(Bytes()) : 0;
}

MgErr ZCompData::Check() const {
    if (Length() <= 4 || GetSize() <= 0)
        return kNoDataErr;
    // A size above the limit counts as corruption, not as missing data.
    return static_cast<uint32_t>(GetSize()) > ZGetMaxUncompressedSize() ? mCorruptErr : mgNoErr;
}

MgErr ZCompData::WriteToOutput(OutputBuf* out) const {
    return ZDecompressToOutputBuf(m_handle, out);
}

MgErr ZDecompressToOutputBuf(UHandle block, OutputBuf* out) {
    if (!block || !*block || DSGetHandleSize(block) <= 4 || GetALong(*block) <= 0)
        return kNoDataErr;
    if (!out)
        return mgArgErr;
    UHandle expanded = nullptr;
    // The block is expanded whole into a temporary handle, and the output is then asked for all of
    // it in one piece.
    if (MgErr err = ZUncompressData(block, &expanded))
        return err;
    uint32_t const size = static_cast<uint32_t>(DSGetHandleSize(expanded));
    MgErr err = mgNoErr;
    uint8_t* room = out->GetDataPointer(size, err);
    if (!err && room)
        std::memcpy(room, *expanded, size);
    // The temporary handle is freed whether or not the output gave room.
    DSDisposeHandle(expanded);
    return err;
}

ArchiveDataPtr MakeArchiveData(uint32_t type, UHandle resource) {
    switch (type) {
        case kUncompDataType: return ArchiveDataPtr(new (std::nothrow) UncompData(resource));
        case kCompDataType: return ArchiveDataPtr(new (std::nothrow) CompData(resource));
        case kZCompDataType: return ArchiveDataPtr(new (std::nothrow) ZCompData(resource));
        default: return nullptr;
    }
}

namespace {

template <class Lookup>
MgErr FirstDataResource(Lookup lookup, ArchiveDataPtr* data) {
    // The previous object is dropped first, so the caller's pointer is null after any failure.
    data->reset();
    MgErr err = rNotFound;
    for (uint32_t type : kDataTypes) {
        UHandle h = nullptr;
        err = lookup(type, &h);
        if (err == mgNoErr && h) {
            *data = MakeArchiveData(type, h);
            // The type comes from the table, so a null object here means that memory ran out.
            return *data ? mgNoErr : mFullErr;
        }
    }
    // An error for one type only moves the search on, and the last type's error is returned. A
    // lookup that succeeds with a null handle becomes rNotFound, so success comes only with data.
    return err ? err : rNotFound;
}

}  // namespace

MgErr ArchiveGetEntryData(RsrcFile_t* ref, int32_t id, ArchiveDataPtr* data) {
    return FirstDataResource([&](uint32_t type, UHandle* h) { return RGet(ref, type, id, h); }, data);
}

MgErr ArchiveGetNamedEntryData(RsrcFile_t* ref, ConstPStr name, ArchiveDataPtr* data) {
    return FirstDataResource([&](uint32_t type, UHandle* h) { return RGetNamed(ref, type, name, h); }, data);
}
