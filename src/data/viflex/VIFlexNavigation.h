// Stepping over the tags of VI flex data without reading values: the bytes
// taken by a record, a marker or a type description, the tag after it, and
// the records in front of a type description. Every position and length is
// held against the bytes given: a tag or length field that does not fit, a
// field at an odd offset from the start, or a length smaller than the
// fields it counts gives 0 (null), never a read past the end.
#pragma once

#include <cstdint>

// The bytes walked, [begin, end); evenness is counted from begin.
struct VIFlexBytes {
    unsigned char const* begin;
    unsigned char const* end;
};

// What starts at the tag at p takes: a record 2 + its length, a bare marker
// 2, an array type description 4 + its type-block length, a cluster type
// description 4 + the sum of its element lengths, any other type tag 2. A
// tag of another kind is reported and gives 0; so does anything that does
// not fit the bytes. A tag number above 8190 is reported.
uint32_t VIFlexDataItemSize(VIFlexBytes bytes, unsigned char const* p);

// The tag after what starts at p, and its position; null when there is none
// within the bytes. tag may be null.
unsigned char const* VIFlexDataNextTag(VIFlexBytes bytes, unsigned char const* p, uint16_t* tag);

// Steps over records and markers from p to the record tag 0x4000 | number;
// null when a type tag comes first or the bytes end. Numbers from 8192 on
// (and negative ones) are reported and give null.
unsigned char const* VIFlexDataFindRecord(VIFlexBytes bytes, unsigned char const* p, int32_t number);
// The length field just after that record tag; null when there is none.
unsigned char const* VIFlexDataFindRecordBody(VIFlexBytes bytes, unsigned char const* p, int32_t number);

// The first type tag inside the record whose length field is at lengthField,
// after that field and any records and markers; null when the record holds
// none or does not fit the bytes.
unsigned char const* VIFlexDataSkipRecords(VIFlexBytes bytes, unsigned char const* lengthField);
