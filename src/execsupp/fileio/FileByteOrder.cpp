/*
 * Picks the converter for a byte order number, putting 0 in place of values outside 0 to 2 before
 * the lookup.
 */
#include "execsupp/fileio/FileByteOrder.h"

#include "data/flatten/FlattenEntryPoints.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

Endianizer const& FileByteOrder(int32_t byteOrder, char const* unknownText) {
    if (byteOrder < 0 || byteOrder > 2) {
        DebugStream("execsupp/fileio/FileByteOrder", __LINE__, _rcsid_, kDWarn) << unknownText;
        byteOrder = 0;
    }
    return EndianizerForByteOrder(byteOrder);
}
