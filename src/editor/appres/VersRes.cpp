/*
 * Parses version resource bytes into a record that is cleared first, so a failed parse leaves
 * defaults.
 */
#include "editor/appres/VersionCheck.h"

#include <cstring>

#include "manager/numeric/ByteOrder.h"

MgErr ParseVersRes(uint8_t const* bytes, size_t size, VersRes* out) {
    *out = VersRes{};
    if (!bytes || size < 6)
        return mgArgErr;
    out->version = static_cast<uint32_t>(GetALong(bytes));
    out->language = GetAWord(bytes + 4);
    // Ten bytes leave room for 3 name characters, whatever length byte 6 claims.
    size_t const avail = size > 7 ? size - 7 : 0;
    size_t len = size > 6 ? bytes[6] : 0;
    if (len > avail)
        len = avail;
    if (len)
        std::memcpy(out->name, bytes + 7, len);
    out->name[len] = 0;
    return mgNoErr;
}
