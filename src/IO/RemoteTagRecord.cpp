/*
 * A tag request arrives as bytes, is carried as six machine words and is answered with a reply
 * that repeats the record. ReadRemoteTagRecord unpacks the bytes into the words;
 * WriteRemoteTagReply turns the words back into a record, looks up the list and writes a count,
 * the record and, when there is one to send, the list.
 */
#include "IO/RemoteTagRecord.h"

#include <new>
#include <vector>

#include "IO/tags/TagListTransfer.h"
#include "IO/tags/TagRights.h"
#include "manager/numeric/ByteOrder.h"

void TagRecordToWords(CompatibilityTagInfo const& r, uintptr_t* words) {
    int32_t const fields[kRemoteTagRecordWords] = {
        r.kind, r.typeClass, static_cast<int32_t>(r.displayFilter), r.subTypeClass, r.device, r.flag};
    // Going through uint32_t keeps sign extension out of a 64-bit word: -1 is stored as
    // 0xFFFFFFFF, and TagRecordFromWords narrows it to -1 again.
    for (int32_t i = 0; i < kRemoteTagRecordWords; ++i)
        words[i] = static_cast<uint32_t>(fields[i]);
}

CompatibilityTagInfo TagRecordFromWords(uintptr_t const* words) {
    auto const word = [words](int i) { return static_cast<int32_t>(static_cast<uint32_t>(words[i])); };
    CompatibilityTagInfo r;
    r.kind = word(0);
    r.typeClass = word(1);
    r.displayFilter = static_cast<uint32_t>(word(2));
    r.subTypeClass = word(3);
    r.device = word(4);
    r.flag = word(5);
    return r;
}

MgErr ReadRemoteTagRecord(uint8_t const* tail, int32_t size, uintptr_t* words) {
    CompatibilityTagInfo request;
    if (!words || UnflattenCompatibilityTagInfo(tail, size, &request, nullptr) != mgNoErr)
        return mgArgErr;
    TagRecordToWords(request, words);
    return mgNoErr;
}

MgErr WriteRemoteTagReply(uintptr_t const* words, unsigned char const* address, int32_t id,
                          std::vector<uint8_t>* tail) {
    CompatibilityTagInfo const request = TagRecordFromWords(words);
    int32_t send = 0;
    TagList* const list = GetTagListForRemote(request, address, id, &send);
    // A list that was found but need not be sent counts as 0, and the reply then ends after the
    // record.
    int32_t const count = list && send ? 1 : 0;
    // The list keeps its size between the two passes.
    TagRightsLock const lock;
    std::vector<int32_t> indices;
    int32_t recordSize = 0;
    // The calls with a null buffer measure, so that the second pass can write into a tail of the
    // right size.
    FlattenCompatibilityTagInfo(request, nullptr, &recordSize, &indices);
    int32_t const listSize = count ? FlattenTagList(list, nullptr) : 0;
    try {
        // For a record of 40 bytes and a list of 100 the tail gets 144 bytes: the count at 0, the
        // record at 4 and the list at 44, where end points.
        tail->assign(static_cast<size_t>(4 + recordSize + listSize), 0);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    SetALong(tail->data(), count);
    uint8_t* const end = FlattenCompatibilityTagInfo(request, tail->data() + 4, &recordSize, &indices);
    if (count)
        FlattenTagList(list, end);
    return mgNoErr;
}
