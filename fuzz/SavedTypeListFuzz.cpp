// Reads arbitrary bytes as a saved type list. The first byte picks the
// version, whether per-type words follow and the byte order. A list read
// must save again and read back as the same descriptors and words; read as
// one type, the bytes give the list's only type; every type saved alone
// takes the size it claims and reads back as itself, and its records take
// the size they are counted at.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/saved/TDSavedTypeList.h"

namespace {

constexpr uint32_t kVersions[] = {kFlatTDCurrentVersion, 0x08206010, 0x08006127, 0x08006015, 0x08006014};

bool HasEmptyEntries(TMTypeList const& list) {
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (!list.GetType(static_cast<uint32_t>(i)))
            return true;
    }
    return false;
}

void RoundTrip(TMTypeList const& list, uint32_t const* words, Endianizer const* order) {
    DSHandle saved = nullptr;
    if (FlattenListOfTypes(&list, words, kFlatTDCurrentVersion, &saved, order, 0) != mgNoErr)
        return;
    TMTypeList back;
    uint32_t* backWords = nullptr;
    Check(UnFlattenListOfTypes(kFlatTDCurrentVersion, nullptr, saved, &back, words ? &backWords : nullptr,
                               order) == mgNoErr);
    Check(back.GetCount() == list.GetCount());
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        auto const k = static_cast<uint32_t>(i);
        TDR const original(list.GetType(k), 1);
        // Measurement data rebuild their carried cluster from the flavor.
        if (!original.ContainsMeasureData(0))
            Check(back.GetType(k) == list.GetType(k));
        if (words)
            Check(backWords[i] == words[i]);
    }
    if (backWords)
        DSDisposePtr(reinterpret_cast<UPtr>(backWords));
    DSDisposeHandle(saved);
}

void EachAlone(TMTypeList const& list) {
    for (int32_t i = 0; i < list.GetCount() && i < 8; ++i) {
        TDR const td(list.GetType(static_cast<uint32_t>(i)), 1);
        DSHandle alone = nullptr;
        if (FlattenOneType(td, kFlatTDCurrentVersion, &alone, nullptr) != mgNoErr)
            continue;
        int32_t claimed = 0;
        Check(GetSavedSizeOfType(td, kFlatTDCurrentVersion, &claimed) == mgNoErr);
        Check(claimed == DSGetHandleSize(alone));
        // Sized for a fresh writer, the records take what writing them takes.
        PreflightOutputBuf sizing;
        TDDataWriter sizer(&sizing, kFlatTDCurrentVersion, kBigEndianizer);
        int32_t records = 0;
        Check(td.GetFlatSizeForSaving(&records, &sizer) == mgNoErr);
        PreflightOutputBuf counting;
        TDDataWriter writer(&counting, kFlatTDCurrentVersion, kBigEndianizer);
        Check(td.FlattenTDForSaving(&writer, nullptr) == mgNoErr);
        Check(records == static_cast<int32_t>(counting.GetBytesWritten()));
        TDR back;
        Check(UnFlattenOneType(alone, kFlatTDCurrentVersion, nullptr, &back, nullptr) == mgNoErr);
        Check(td.ContainsMeasureData(0) || back == td);
        DSDisposeHandle(alone);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartTypeDescTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1)
        return 0;
    uint8_t const selector = data[0];
    uint32_t const version = kVersions[(selector & 0x3F) % (sizeof kVersions / sizeof kVersions[0])];
    bool const withWords = selector & 0x40;
    Endianizer const* order = selector & 0x80 ? &kLittleEndianizer : nullptr;
    UHandle block = nullptr;
    if (DSNewHandleFromPtr(data + 1, &block, static_cast<uint32_t>(size - 1)) != mgNoErr)
        return 0;
    TMTypeList list;
    uint32_t* words = nullptr;
    MgErr const err = UnFlattenListOfTypes(version, nullptr, block, &list, withWords ? &words : nullptr, order);
    if (!withWords) {
        TDR one;
        MgErr const oneErr = UnFlattenOneType(block, version, nullptr, &one, order);
        if (err == mgNoErr && list.GetCount() > 1)
            Check(oneErr == bogusError && one.IsEmpty());
        if (err == mgNoErr && list.GetCount() == 1)
            Check(oneErr == mgNoErr && one.GetTDImpPtr() == list.GetType(0));
    }
    DSDisposeHandle(block);
    if (err == mgNoErr && !HasEmptyEntries(list)) {
        RoundTrip(list, words, order);
        EachAlone(list);
    }
    if (words)
        DSDisposePtr(reinterpret_cast<UPtr>(words));
    return 0;
}
