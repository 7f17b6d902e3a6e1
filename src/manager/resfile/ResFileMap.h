// The refnum map of the resource manager's flat interface: refnums are cookies naming resource
// files (usable for file operations) or lookup-only objects (chains, files registered by
// readers). Used under gRsrcRights.
#pragma once

#include <cstdint>

#include "manager/resfile/ResChain.h"
#include "manager/threads/CookieJar.h"

// A resource-file refnum: its value is the cookie; 0 never names anything.
struct RsrcFile_t;

inline MagicCookie_t RsrcRefnumCookie(RsrcFile_t* refnum) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(refnum);
    return value > UINT32_MAX ? 0 : MagicCookie_t(value);
}
inline RsrcFile_t* RsrcRefnumFromCookie(MagicCookie_t cookie) {
    return reinterpret_cast<RsrcFile_t*>(uintptr_t(cookie));
}

struct ResClassStorage {
    int32_t kind;  // 1: a file whose file operations may be used; 0: lookup only
    ResChain* object;
};

class ResFileMap {
public:
    // Throws ZBExcept (2) when the jar cannot be made.
    ResFileMap();
    // Reports registered objects; they are neither closed nor deleted.
    ~ResFileMap();
    ResFileMap(ResFileMap const&) = delete;
    ResFileMap& operator=(ResFileMap const&) = delete;

    // A new refnum, or null when no memory is left.
    RsrcFile_t* RegisterFile(ResFile* file);
    RsrcFile_t* RegisterLookup(ResChain* object);
    // A file refnum taken before its file exists, or null when no memory is left; it names
    // nothing until Attach, or goes again with Unregister.
    RsrcFile_t* ReserveFile();
    void Attach(RsrcFile_t* reserved, ResFile* file);
    // The object of the refnum, which names nothing afterwards; null for no object.
    ResChain* Unregister(RsrcFile_t* refnum);
    ResChain* LookupAny(RsrcFile_t* refnum) const;
    ResFile* LookupFile(RsrcFile_t* refnum) const;
    // The first registered object's resource whose data is the handle, or null.
    Resource* ResourceForHandle(UHandle h) const;
    // Registered chains stop using an object that goes away.
    void Forget(ResChain const* gone);

private:
    RsrcFile_t* Register(int32_t kind, ResChain* object);
    ResClassStorage* Record(RsrcFile_t* refnum) const;
    template <typename Visit>
    void ForEach(Visit visit) const;

    CookieJar<ResClassStorage*> m_jar;
};

extern ResFileMap* gMap;

// Deletes an object of the resource manager: registered chains forget it and the handle cache
// is emptied.
void DisposeResObject(ResChain* object);
