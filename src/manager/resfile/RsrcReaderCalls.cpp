// The string and path functions of the flat interface, each through a reader on the refnum's
// object.

#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/RsrcLookup.h"

extern "C" MgErr RGetIndString(RsrcFile_t* refnum, PStr out, int32_t id, int32_t index) {
    return RsrcLocked([&]() -> MgErr { return RFReader(&AnyOf(refnum)).GetIndString(out, id, index); });
}

extern "C" MgErr RGetIndLString(RsrcFile_t* refnum, LStrHandle* out, int32_t id, int32_t index, uint32_t type) {
    return RsrcLocked([&]() -> MgErr { return RFReader(&AnyOf(refnum)).GetIndLString(out, id, index, type); });
}

extern "C" MgErr RGetStringFromRef(RsrcFile_t* refnum, int32_t id, PStr out) {
    return RsrcLocked([&]() -> MgErr { return RFReader(&AnyOf(refnum)).GetString(id, out); });
}

extern "C" MgErr RGetIndStringFromRef(RsrcFile_t* refnum, int32_t number, PStr out) {
    return RGetStringFromRef(refnum, number, out);
}

extern "C" MgErr RGetPath(RsrcFile_t* refnum, uint32_t type, int32_t id, Path_t*** out) {
    return RsrcLocked([&]() -> MgErr { return RFReader(&AnyOf(refnum)).GetPath(type, id, out); });
}

extern "C" MgErr RGetIndPath(RsrcFile_t* refnum, Path_t*** out, int32_t id, int32_t index) {
    return RsrcLocked([&]() -> MgErr { return RFReader(&AnyOf(refnum)).GetIndPath(out, id, index); });
}
