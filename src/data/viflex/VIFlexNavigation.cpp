#include "data/viflex/VIFlexNavigation.h"

#include <cstddef>

#include "data/core/DataSources.h"
#include "data/variant/VIFlexFormat.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

using namespace viflex;

namespace {

constexpr uint16_t kLargestTagNumber = 8190;
constexpr int32_t kRecordNumbers = 8192;

DebugStream Report(int line) {
    return DebugStream(kZbVariantSource, line, _rcsid_, kDWarnInternal);
}

// n bytes from p lie inside the bytes.
bool Fits(VIFlexBytes const& b, unsigned char const* p, uint64_t n) {
    return b.begin && p >= b.begin && p <= b.end && n <= static_cast<uint64_t>(b.end - p);
}

bool Field(VIFlexBytes const& b, unsigned char const* p, uint64_t n) {
    return Fits(b, p, n) && ((p - b.begin) & 1) == 0;
}

bool TagAt(VIFlexBytes const& b, unsigned char const* p, uint16_t* tag) {
    if (!Field(b, p, 2))
        return false;
    *tag = LoadU16(p);
    return true;
}

bool LengthAt(VIFlexBytes const& b, unsigned char const* p, uint32_t* length) {
    if (!Field(b, p, 4))
        return false;
    *length = LoadU32(p);
    return true;
}

// The bytes of a cluster type description at p: its element lengths, each
// counting itself, one after the other.
uint64_t ClusterSize(VIFlexBytes const& b, unsigned char const* p) {
    if (!Field(b, p, 4))
        return 0;
    uint16_t const count = LoadU16(p + 2);
    uint64_t size = 4;
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!LengthAt(b, p + size, &length) || length < 4 || !Fits(b, p + size, length))
            return 0;
        size += length;
    }
    return size;
}

uint64_t Size(VIFlexBytes const& b, unsigned char const* p) {
    uint16_t tag = 0;
    if (!TagAt(b, p, &tag))
        return 0;
    uint16_t const kind = tag & kKindMask;
    if (kind != 0 && kind != kRecordKind && kind != kMarkerKind) {
        Report(__LINE__) << "VIFlexDataItemSize: bad tag kind " << DbgFmtNum(static_cast<long>(tag), "%lx");
        return 0;
    }
    if ((tag & ~kKindMask) > kLargestTagNumber)
        Report(__LINE__) << "VIFlexDataItemSize: tag number too large " << DbgFmtNum(static_cast<long>(tag), "%lx");
    uint32_t length = 0;
    if (kind == kRecordKind)
        return LengthAt(b, p + 2, &length) && length >= 4 ? 2 + uint64_t{length} : 0;
    if (kind == kMarkerKind || (tag != kArrayTag && tag != kClusterTag))
        return 2;
    if (tag == kArrayTag)
        return Fits(b, p, 8) && LengthAt(b, p + 4, &length) && length >= 4 ? 4 + uint64_t{length} : 0;
    return ClusterSize(b, p);
}

}  // namespace

uint32_t VIFlexDataItemSize(VIFlexBytes bytes, unsigned char const* p) {
    uint64_t const size = Size(bytes, p);
    return Fits(bytes, p, size) ? static_cast<uint32_t>(size) : 0;
}

unsigned char const* VIFlexDataNextTag(VIFlexBytes bytes, unsigned char const* p, uint16_t* tag) {
    uint32_t const size = VIFlexDataItemSize(bytes, p);
    uint16_t next = 0;
    if (!size || !TagAt(bytes, p + size, &next))
        return nullptr;
    if (tag)
        *tag = next;
    return p + size;
}

unsigned char const* VIFlexDataFindRecord(VIFlexBytes bytes, unsigned char const* p, int32_t number) {
    if (number < 0 || number >= kRecordNumbers) {
        Report(__LINE__) << "VIFlexDataFindRecord: bad record number " << number;
        return nullptr;
    }
    auto const wanted = static_cast<uint16_t>(kRecordKind | number);
    uint16_t tag = 0;
    while (TagAt(bytes, p, &tag)) {
        if (tag == wanted)
            return p;
        if ((tag & kKindMask) == 0)
            return nullptr;
        uint32_t const size = VIFlexDataItemSize(bytes, p);
        if (!size)
            return nullptr;
        p += size;
    }
    return nullptr;
}

unsigned char const* VIFlexDataFindRecordBody(VIFlexBytes bytes, unsigned char const* p, int32_t number) {
    unsigned char const* const record = VIFlexDataFindRecord(bytes, p, number);
    return record ? record + 2 : nullptr;
}

unsigned char const* VIFlexDataSkipRecords(VIFlexBytes bytes, unsigned char const* lengthField) {
    uint32_t length = 0;
    if (!LengthAt(bytes, lengthField, &length) || length < 4 || !Fits(bytes, lengthField, length))
        return nullptr;
    // Only the record's own bytes: what follows it is another item.
    VIFlexBytes const record{bytes.begin, lengthField + length};
    unsigned char const* p = lengthField + 4;
    uint16_t tag = 0;
    while (TagAt(record, p, &tag)) {
        if ((tag & kKindMask) == 0)
            return p;
        uint32_t const size = VIFlexDataItemSize(record, p);
        if (!size)
            return nullptr;
        p += size;
    }
    return nullptr;
}
