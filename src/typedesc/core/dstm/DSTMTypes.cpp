/*
 * Builds descriptors by laying out their flat bytes and handing them to the factory. Each maker
 * sizes its buffer in full, writes the header and then the parts, and ends in FromFlat. Resizing
 * instead takes the flat form of an existing descriptor, patches its size field and reads it back.
 */
#include "typedesc/core/dstm/DSTMTypes.h"

#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

constexpr uint8_t kPlainBlockCode = 0x60;
constexpr uint8_t kAlignedBlockCode = 0x63;
constexpr uint8_t kClusterCode = 0x50;
// Parts after the header: a block's 32-bit size, then an aligned block's
// 16-bit alignment; a cluster's 16-bit element count, then the elements.
constexpr uint32_t kBlockSizeAt = kFlatTDHeaderSize;
constexpr uint32_t kBlockAlignmentAt = kBlockSizeAt + 4;
constexpr uint32_t kClusterCountAt = kFlatTDHeaderSize;
constexpr uint32_t kClusterEltsAt = kClusterCountAt + 2;

using Bytes = std::vector<uint8_t>;

void WriteHeader(Bytes& flat, uint8_t code) {
    // The size word comes from the buffer, which must therefore have its final length before this
    // call. An i32 scalar becomes 00 04 00 03.
    SetAWord(flat.data(), static_cast<int32_t>(flat.size()));
    flat[2] = 0;
    flat[3] = code;
}

TDR FromFlat(Bytes const& flat) {
    return TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, kFlatTDCurrentVersion);
}

}  // namespace

TDR MakeDSTMScalarTD(uint8_t code) {
    Bytes flat(kFlatTDHeaderSize);
    WriteHeader(flat, code);
    return FromFlat(flat);
}

TDR MakeDSTMBlockTD(int32_t size, int16_t alignment) {
    bool const aligned = alignment > 0;
    Bytes flat(aligned ? kBlockAlignmentAt + 2 : kBlockAlignmentAt);
    WriteHeader(flat, aligned ? kAlignedBlockCode : kPlainBlockCode);
    SetALong(flat.data() + kBlockSizeAt, size);
    if (aligned)
        SetAWord(flat.data() + kBlockAlignmentAt, alignment);
    return FromFlat(flat);
}

TDR MakeDSTMClusterTD(std::vector<TDR> const& elts) {
    uint32_t size = kClusterEltsAt;
    for (TDR const& elt : elts) {
        if (elt.IsEmpty())
            return TDR();
        size += elt.GetFlatTDSize(kFlatTDCurrentVersion);
        // Checked after each element, so the total fits the 16-bit size word when the loop ends.
        // Two 4-byte scalars give 6 + 4 + 4 = 14.
        if (size > kFlatTDMaxSize)
            return TDR();
    }
    Bytes flat;
    try {
        flat.assign(size, 0);
    } catch (std::bad_alloc const&) {
        return TDR();
    }
    WriteHeader(flat, kClusterCode);
    SetAWord(flat.data() + kClusterCountAt, static_cast<int32_t>(elts.size()));
    uint32_t off = kClusterEltsAt;
    for (TDR const& elt : elts) {
        if (!elt.MakeFlatTD(flat.data() + off, kFlatTDCurrentVersion))
            return TDR();
        off += elt.GetFlatTDSize(kFlatTDCurrentVersion);
    }
    return FromFlat(flat);
}

TDR ResizeDSTMSizedBlockTD(TDR const& td, int32_t size) {
    if (!td.IsSizedBlock())
        return TDR();
    uint32_t const length = td.GetFlatTDSize(kFlatTDCurrentVersion);
    uint8_t* const flat = td.NewFlatTD(kFlatTDCurrentVersion);
    if (!flat)
        return TDR();
    TDR resized;
    // inner points into flat, so the write below patches the buffer in place. The size field has a
    // fixed width, so no enclosing size word has to change.
    TDIter const inner = SkipTypedefWrappers(TDIter(flat, length));
    // Code 0 marks a descriptor too short to hold the size field; it matches neither block code,
    // so resized stays empty.
    uint8_t const code = inner && inner.Avail() >= kBlockAlignmentAt ? FlatTDCode(inner) : 0;
    if (code == kPlainBlockCode || code == kAlignedBlockCode) {
        SetALong(inner.Ptr() + kBlockSizeAt, size);
        resized = TDRFromFlatTD(flat, length, 0, kFlatTDCurrentVersion);
    }
    DSDisposePtr(flat);
    return resized;
}
