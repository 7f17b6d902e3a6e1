/*
 * Turns failure statuses into engine error codes by a linear search of one constant table; the
 * second function relies on the first leaving its output alone when nothing matches.
 */
#include "data/viflex/SharewireStatus.h"

namespace {

struct StatusRow {
    uint32_t status;
    MgErr code;
};

constexpr StatusRow kStatusTable[] = {
    {0x80004005u, 42},   {0x80070057u, 1},    {0x80070005u, 1101}, {0x8007000Eu, 2},    {0x80004001u, 53},
    {0x80000002u, 1184}, {0x80000003u, 1184}, {0x80000035u, 1184}, {0x8ABD0001u, 1139}, {0x8ABD0002u, 1140},
    {0x8ABD0003u, 1141}, {0x8ABD0004u, 1142}, {0x8ABE0001u, 1181}, {0x8ABE0002u, 1182}, {0x8ABE0003u, 1179},
    {0x8ABE0004u, 1179}, {0x8ABE0005u, 1179}, {0x8ABF0001u, 1179}, {0x8ABF0002u, 1178}, {0xC0040006u, 1179},
    {0xC0040007u, 1185},
};

}  // namespace

bool SharewireStatusCode(int32_t status, MgErr* code) {
    for (StatusRow const& row : kStatusTable)
        if (row.status == static_cast<uint32_t>(status)) {
            *code = row.code;
            return true;
        }
    return false;
}

MgErr SharewireStatusToMgErr(int32_t status) {
    if (status >= 0)
        return status;
    // Set beforehand because a miss leaves code untouched: 0x80070057 comes back as 1, a negative
    // status outside the table as this default.
    MgErr code = bogusError;
    SharewireStatusCode(status, &code);
    return code;
}
