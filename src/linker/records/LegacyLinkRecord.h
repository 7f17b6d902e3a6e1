// The layout old streams use for typed, offset and external-function
// records: the code, the name as a padded Pascal string, the offsets, the
// descriptor in its flat form behind its half-size word, the path and the
// three VI words.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/text/GenericList.h"

class TypedLinkSaveInfo;
class ZBDataReader;
class ZBDataWriter;

// The flat form of a descriptor behind its half-size word N, padded to an
// even length: a reader takes 2 + 2N bytes, which an odd length would leave
// one byte short of the record's later fields.
MgErr WriteLegacyFlatDescriptor(ZBDataWriter* writer, uint8_t const* flat, uint32_t size);
// Without offsets the count 1 and the offset -1 are written.
MgErr FlattenLegacyRecord(ZBDataWriter* writer, TypedLinkSaveInfo const& record, GenericList<int32_t> const* offsets);
// Without a list the offsets are skipped. An error of the name or the
// descriptor still reads the rest of the record, not its VI words.
MgErr UnFlattenLegacyRecord(ZBDataReader* reader, TypedLinkSaveInfo& record, GenericList<int32_t>* offsets);
