/*
 * Converts a map to and from a saved type list in which word i belongs to type i and one extra
 * closing type carries the map's own flags. Writing and the type signature share MakeSavedList and
 * differ in the bits they drop. Offsets are not part of the list: reading appends entry by entry,
 * so AppendEntry lays the data space out afresh. The header entry is corrected before it is
 * appended, since later offsets follow from its size.
 */
#include "typedesc/core/dstm/DSTMSaved.h"

#include <memory>
#include <new>
#include <vector>

#include "manager/numeric/ByteOrder.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/ZBResFile.h"
#include "typedesc/core/dstm/DSTMTypes.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/saved/TDSavedTypeList.h"
#include "typedesc/core/saved/TDTypeResource.h"
#include "typedesc/core/descriptor/TMTypeList.h"

namespace {

// Entry bits that the type signature leaves out.
constexpr uint32_t kUnsignedEntryBits = 0x800 | 0x1000;
constexpr MgErr kHeaderNotSizedBlock = 74;

// Releases the word array on every way out of the reader, early error returns included.
struct WordsDisposer {
    void operator()(uint32_t* words) const { DSDisposePtr(reinterpret_cast<UPtr>(words)); }
};
using OwnedWords = std::unique_ptr<uint32_t, WordsDisposer>;

// The map's entries, then the void type, with one word each: the entry's
// flags without clearBits, then closingWord.
MgErr MakeSavedList(DSTM const& map, uint32_t clearBits, uint32_t closingWord, TMTypeList* list,
                    std::vector<uint32_t>* words) {
    // A map of 3 entries gives 4 types and 4 words, with words[3] holding closingWord.
    uint32_t const n = map.GetNumEntries();
    try {
        words->assign(static_cast<size_t>(n) + 1, 0);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    if (MgErr err = list->Reserve(n + 1))
        return err;
    for (uint32_t i = 0; i < n; ++i) {
        DSTMEntry const& e = map.GetEntry(i);
        if (MgErr err = list->AppendType(e.GetTD().GetTDImpPtr()))
            return err;
        (*words)[i] = e.GetFlags() & ~clearBits;
    }
    TDR const closing = MakeDSTMScalarTD(0);
    if (closing.IsEmpty())
        return mFullErr;
    (*words)[n] = closingWord;
    return list->AppendType(closing.GetTDImpPtr());
}

// The header entry: a descriptor of the header's size that occupies its
// storage; another size is replaced and a void entry made to hold it (with
// *changed set), since the entries after it would lie over the header.
MgErr CheckHeaderEntry(TDR* td, uint32_t* flags, int32_t* changed) {
    if (td->DataSizeCore(0) == kDataSpaceHeaderSize && !(*flags & kDSTMVoidData))
        return mgNoErr;
    // The change is noted before the resize is tried, so *changed is 1 even when the call ends
    // with kHeaderNotSizedBlock.
    if (changed)
        *changed = 1;
    *flags &= ~uint32_t(kDSTMVoidData);
    // When only the void bit was wrong, the descriptor is kept and the cleared flag is the whole
    // repair.
    if (td->DataSizeCore(0) == kDataSpaceHeaderSize)
        return mgNoErr;
    TDR resized = ResizeDSTMSizedBlockTD(*td, kDataSpaceHeaderSize);
    if (resized.IsEmpty())
        return kHeaderNotSizedBlock;
    *td = resized;
    return mgNoErr;
}

}  // namespace

uint32_t DSTMFlagsOfOldEntry(TDR const& td, uint32_t flags, uint32_t fileVersion) {
    if (fileVersion > kDSTMLastOldFlagsVersion)
        return flags;
    // Bits are only added: flags 0x8 on such data become 0xC. An entry that already has its 0x4
    // goes on to the chart-history test.
    if (td.IsFPDCOOpData() && !(flags & kDSTMOldFPDCOData))
        return flags | kDSTMOldFPDCOData;
    if (td.IsChartHistTD() && !(flags & kDSTMOldChartHist))
        return flags | kDSTMOldChartHist;
    return flags;
}

MgErr ReadDSTMFromBlock(DSTM* map, DSHandle block, uint32_t fileVersion, ZBContext* context,
                        int32_t* headerChanged) {
    if (!map || !map->IsValid() || fileVersion <= kDSTMLastUnreadableVersion)
        return bogusError;
    TMTypeList list;
    uint32_t* read = nullptr;
    MgErr const err = UnFlattenListOfTypes(fileVersion, context, block, &list, &read, nullptr);
    // Ownership is taken before err is looked at, so words handed out by a failed call are
    // released too.
    OwnedWords const words(read);
    if (err)
        return err;
    // The closing type must be present, which also keeps count - 1 from going below zero. With a
    // count of 4, entries 0 to 2 are appended and word 3 holds the map flags.
    int32_t const count = list.GetCount();
    if (count < 1 || !words)
        return bogusError;
    uint32_t const entries = static_cast<uint32_t>(count) - 1;
    for (uint32_t i = 0; i < entries; ++i) {
        TDR td(list.GetType(i), 1);
        uint32_t flags = words.get()[i];
        // The header rule goes by position in the saved list, not in the map, and the header skips
        // the old-flag adjustment.
        if (i == 0) {
            if (MgErr e = CheckHeaderEntry(&td, &flags, headerChanged))
                return e;
        } else {
            flags = DSTMFlagsOfOldEntry(td, flags, fileVersion);
        }
        if (MgErr e = map->AppendEntry(DSTMEntry(td, flags)))
            return e;
    }
    // Clearing all bits and then setting the saved ones amounts to an assignment. It comes after
    // the loop, so a read that fails midway leaves the map's flags as they were.
    map->ClearFlagBits(~0u);
    map->SetFlagBits(words.get()[entries]);
    return mgNoErr;
}

MgErr DSTM::WriteToResource(int32_t id, RsrcFile_t* file, uint32_t version) const {
    if (!IsValid())
        return bogusError;
    TMTypeList list;
    std::vector<uint32_t> words;
    // No entry bits are dropped here, unlike in the signature, so the flags can be read back
    // whole.
    if (MgErr err = MakeSavedList(*this, 0, m_flags, &list, &words))
        return err;
    return WriteTypeListResource(id, file, kDSTMResourceType, version, &list, words.data(), 0);
}

MgErr DSTM::ReadFromResource(int32_t id, RsrcFile_t* file, uint32_t fileVersion, ZBContext* context,
                             int32_t* headerChanged) {
    if (!IsValid() || fileVersion <= kDSTMLastUnreadableVersion)
        return bogusError;
    // The block stays the file's and is read under the resource lock.
    RsrcLock lock;
    UHandle block = nullptr;
    if (MgErr err = GetTypeResourceBlock(id, file, kDSTMResourceType, &block))
        return err;
    return ReadDSTMFromBlock(this, block, fileVersion, context, headerChanged);
}

void GetDSTMTypeSignature(MD5Digest* digest, DSTM const* map) {
    if (!digest)
        return;
    // Clearing first is what makes each early return below leave an all-zero digest.
    digest->Clear();
    if (!map || !map->IsValid())
        return;
    TMTypeList list;
    std::vector<uint32_t> words;
    // With these bits and the closing word set to 0, maps that differ only there get the same
    // digest.
    if (MakeSavedList(*map, kUnsignedEntryBits, 0, &list, &words))
        return;
    DSHandle block = nullptr;
    if (FlattenListOfTypes(&list, words.data(), kFlatTDCurrentVersion, &block, &kBigEndianizer, 0))
        return;
    int32_t const size = DSGetHandleSize(block);
    *digest = MD5Digest(*block, static_cast<uint32_t>(size > 0 ? size : 0));
    // The flattened block belongs to this function and is needed only until the digest has been
    // computed.
    DSDisposeHandle(block);
}
