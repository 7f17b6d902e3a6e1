/*
 * Turns a list of type descriptors into one relocatable block and back. Writing goes through a
 * TDDataWriter that emits records while the index of each entry is collected on the side, since
 * the trailer can only follow once the indices are known. Reading runs the same order through a
 * TDDataReader: records first, then the trailer that refers to them. The single-type functions
 * wrap their descriptor in a local list and share these two paths. Both directions need the same
 * version, byte order and choice of words.
 */
#include "typedesc/core/saved/TDSavedTypeList.h"

#include <new>
#include <vector>

#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDUtility";
constexpr uint32_t kBytesPerEntryGuess = 16;
// What reading past the end of the block gives.
constexpr MgErr kPastEnd = 74;
// The count field and a one-entry trailer of 2-byte fields.
constexpr int32_t kOneTypeFrame = 8;

Endianizer const& OrderOf(Endianizer const* order) {
    return order ? *order : static_cast<Endianizer const&>(kBigEndianizer);
}

}  // namespace

MgErr FlattenListOfTypes(TMTypeList const* list, uint32_t const* words, uint32_t version, DSHandle* out,
                         Endianizer const* order, int32_t skipEmpty) {
    if (!out) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "FlattenListOfTypes : Do not pass hdl as NULL in FlattenListOfTypes";
        return bogusError;
    }
    int32_t const count = list ? list->GetCount() : 0;
    Endianizer const& endianizer = OrderOf(order);
    // The size is only a starting guess, 160 bytes for ten entries.
    HandleOutputBuf buffer(static_cast<uint32_t>(count) * kBytesPerEntryGuess);
    TDDataWriter writer(&buffer, version, endianizer);
    std::vector<int32_t> indices;
    // An allocation failure is turned into mFullErr here, so callers see error codes and no
    // exception from this vector.
    try {
        indices.assign(static_cast<size_t>(count), 0);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    // Holds the place of the record count, which is not known until every entry has been
    // flattened; the real number is written over these four bytes at the end.
    writer.WriteU32(0);
    // Lives outside the loop so that a skipped empty entry repeats it. With skipEmpty and the list
    // A, empty, B, where A gets index 3, the first two entries both store 3; an empty entry at the
    // front stores 0.
    int32_t last = 0;
    for (int32_t i = 0; i < count; ++i) {
        TDImpPtr const& td = list->GetType(static_cast<uint32_t>(i));
        if (!skipEmpty || td) {
            if (MgErr err = TDR(td, 1).FlattenTDForSaving(&writer, &last))
                return err;
        }
        indices[static_cast<size_t>(i)] = last;
    }
    writer.WriteTDIndex(count);
    for (int32_t i = 0; i < count; ++i) {
        writer.WriteTDIndex(indices[static_cast<size_t>(i)]);
        if (words)
            writer.WriteTDIndex(static_cast<int32_t>(words[i]));
    }
    // The results of the trailer writes are not looked at one by one; this check covers them
    // before a handle is taken.
    if (MgErr err = writer.GetError()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Saving type descriptors encountered an error!";
        return err;
    }
    DSHandle const handle = buffer.GetHandle(true);
    if (!handle)
        return mFullErr;
    uint32_t const records = static_cast<uint32_t>(writer.GetNumTDs());
    // Overwrites the first four bytes in the block's own byte order, the one the reader uses for
    // its ReadU32. *out is assigned only after this, so a failed call leaves the caller's handle
    // as it was.
    endianizer.Write4ByteVal(&records, *handle);
    *out = handle;
    return mgNoErr;
}

MgErr UnFlattenListOfTypes(uint32_t version, ZBContext* context, DSHandle block, TMTypeList* list, uint32_t** words,
                           Endianizer const* order) {
    if (!list)
        return mgArgErr;
    // A null block or handle counts as zero bytes, so the first read reports the error and needs
    // no case of its own.
    int32_t const size = block && *block ? DSGetHandleSize(block) : 0;
    MemInputBuf input(block ? *block : nullptr, static_cast<uint32_t>(size > 0 ? size : 0));
    TDDataReader reader(&input, version, context, 0, OrderOf(order));
    uint32_t const records = reader.ReadU32();
    if (MgErr err = reader.GetError())
        return err;
    // All records must be built before the trailer is read, because its indices are resolved
    // through the reader's table of descriptors.
    for (uint32_t k = 0; k < records; ++k) {
        if (!ConstructEltTD(&reader))
            return mFullErr;
    }
    int32_t const count = reader.ReadFlatTypeIndex();
    if (MgErr err = reader.GetError())
        return err;
    // Each entry takes at least 2 bytes, 4 with its word.
    uint32_t const left = input.GetSize() > 0 ? static_cast<uint32_t>(input.GetSize()) - input.GetBytesRead() : 0;
    // Bounds the count by the bytes that remain before anything is reserved or allocated for it.
    // With 10 bytes left, at most 2 entries with words or 5 without are accepted. Dividing what is
    // left, instead of multiplying count, keeps the test from overflowing.
    if (count < 0 || static_cast<uint32_t>(count) > left / (words ? 4u : 2u))
        return kPastEnd;
    if (MgErr err = list->Reserve(static_cast<uint32_t>(list->GetCount() + count)))
        return err;
    uint32_t* block32 = nullptr;
    if (words) {
        block32 = reinterpret_cast<uint32_t*>(DSNewPClr(static_cast<uint32_t>(count) * sizeof(uint32_t)));
        // A null pointer is a failure only when there are words to store; an empty list may have
        // none.
        if (!block32 && count)
            return mFullErr;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t const index = reader.ReadFlatTypeIndex();
        // A negative index never reaches the unsigned cast; it gives an empty entry.
        list->AppendType(index >= 0 ? reader.GetTDImpPtr(static_cast<uint32_t>(index)) : gNullImpPtr);
        if (block32)
            block32[i] = static_cast<uint32_t>(reader.ReadFlatTypeIndex());
    }
    // Covers the index and word reads of the loop. The word block has not been handed out yet, so
    // it is freed here; entries already appended stay in list.
    if (MgErr err = reader.GetError()) {
        if (block32)
            DSDisposePtr(reinterpret_cast<UPtr>(block32));
        return err;
    }
    if (words)
        *words = block32;
    return mgNoErr;
}

MgErr FlattenOneType(TDR const& td, uint32_t version, DSHandle* out, Endianizer const* order) {
    TMTypeList list;
    // An empty handle leaves the list empty, because an empty entry would make the flattening fail
    // with skipEmpty 0. UnFlattenOneType turns the resulting block of no entries back into an
    // empty handle.
    if (!td.IsEmpty()) {
        if (MgErr err = list.AppendType(td.GetTDImpPtr()))
            return err;
    }
    return FlattenListOfTypes(&list, nullptr, version, out, order, 0);
}

MgErr UnFlattenOneType(DSHandle block, uint32_t version, ZBContext* context, TDR* td, Endianizer const* order) {
    if (!td)
        return mgArgErr;
    // Reading into a local list keeps *td untouched until the block has proved to hold at most one
    // type.
    TMTypeList list;
    if (MgErr err = UnFlattenListOfTypes(version, context, block, &list, nullptr, order))
        return err;
    if (list.GetCount() > 1) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "UnFlattenOneType : We're only supposed to have one type.";
        return bogusError;
    }
    *td = list.GetCount() ? TDR(list.GetType(0), 1) : TDR();
    return mgNoErr;
}

MgErr GetSavedSizeOfType(TDR const& td, uint32_t version, int32_t* size) {
    if (!size)
        return mgArgErr;
    // Runs the same record writer against a counting buffer, so no block is built. Byte order does
    // not affect the size, hence the fixed one. Records of 30 bytes give 38: 4 for the record
    // count, 2 for the entry count and 2 for the index.
    PreflightOutputBuf counter;
    TDDataWriter writer(&counter, version, kBigEndianizer);
    if (MgErr err = td.FlattenTDForSaving(&writer, nullptr))
        return err;
    if (MgErr err = writer.GetError())
        return err;
    *size = static_cast<int32_t>(counter.GetBytesWritten()) + kOneTypeFrame;
    return mgNoErr;
}
