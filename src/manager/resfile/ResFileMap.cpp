/*
 * Keeps the table of refnums, in which each cookie in m_jar names a heap record holding a kind and
 * an object. Registering creates the record, lookups go from refnum to cookie to record, and
 * unregistering deletes the record but hands the object back. The map never deletes the objects;
 * DisposeResObject does that, after Forget has taken the object out of the registered chains.
 */
#include "manager/resfile/ResFileMap.h"

#include <new>

#include "manager/format/ZBExcept.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/NullResFile.h"
#include "manager/resfile/ResHandleCache.h"
#include "manager/resfile/ZBResChain.h"

static const char _rcsid_[] = "";

ResFileMap* gMap = nullptr;

ResFileMap::ResFileMap() {
    if (m_jar.Create() != mgNoErr)
        throw ZBExcept(mFullErr, "Cannot create the resource refnum jar", "manager/resource", __LINE__);
}

ResFileMap::~ResFileMap() {
    int32_t live = 0;
    if (m_jar.JarSize(&live) != mgNoErr)
        DebugStream("manager/resource", __LINE__, _rcsid_, kDWarn) << "ResFileMap::~ResFileMap. Bad Cookie Jar()";
    else if (live > 0)
        DebugStream("manager/resource", __LINE__, _rcsid_, kDWarnInternal)
            << "The Resource Manager is being shut down with open files!";
    // Only the records are freed; the objects still registered are left alone.
    ForEach([](MagicCookie_t, ResClassStorage* record) { delete record; });
    m_jar.Dispose();
}

template <typename Visit>
void ResFileMap::ForEach(Visit visit) const {
    // Walks a snapshot of the cookies, so visit may delete records or change the jar. Each cookie
    // is looked up again, and one that is gone by then is skipped.
    CookieArray cookies;
    if (m_jar.GetCookies(cookies) != mgNoErr)
        return;
    for (int32_t i = 0; i < cookies.Size(); ++i) {
        ResClassStorage* record = nullptr;
        if (m_jar.GetCookieInfo(cookies[i], &record) == mgNoErr && record)
            visit(cookies[i], record);
    }
}

RsrcFile_t* ResFileMap::Register(int32_t kind, ResChain* object) {
    ResClassStorage* record = new (std::nothrow) ResClassStorage{kind, object};
    if (!record)
        return nullptr;
    const MagicCookie_t cookie = m_jar.NewCookie(record);
    // Cookie 0 means the jar did not take the record, which nothing else would then free.
    if (cookie == 0)
        delete record;
    return RsrcRefnumFromCookie(cookie);
}

RsrcFile_t* ResFileMap::RegisterFile(ResFile* file) {
    return Register(1, file);
}

RsrcFile_t* ResFileMap::RegisterLookup(ResChain* object) {
    return Register(0, object);
}

RsrcFile_t* ResFileMap::ReserveFile() {
    // The refnum exists before its file does: until Attach fills in the object, lookups of it give
    // null.
    return Register(1, nullptr);
}

void ResFileMap::Attach(RsrcFile_t* reserved, ResFile* file) {
    if (ResClassStorage* record = Record(reserved))
        record->object = file;
}

ResClassStorage* ResFileMap::Record(RsrcFile_t* refnum) const {
    ResClassStorage* record = nullptr;
    const MagicCookie_t cookie = RsrcRefnumCookie(refnum);
    if (cookie == 0 || m_jar.GetCookieInfo(cookie, &record) != mgNoErr)
        return nullptr;
    return record;
}

ResChain* ResFileMap::Unregister(RsrcFile_t* refnum) {
    const MagicCookie_t cookie = RsrcRefnumCookie(refnum);
    ResClassStorage* record = nullptr;
    if (cookie == 0 || !Record(refnum) || m_jar.DisposeCookie(cookie, &record) != mgNoErr || !record)
        return nullptr;
    ResChain* object = record->object;
    delete record;
    return object;
}

ResChain* ResFileMap::LookupAny(RsrcFile_t* refnum) const {
    ResClassStorage const* record = Record(refnum);
    return record ? record->object : nullptr;
}

ResFile* ResFileMap::LookupFile(RsrcFile_t* refnum) const {
    // Kind 0 gives null even if the object happens to be a file, because the cast is not checked
    // at run time.
    ResClassStorage const* record = Record(refnum);
    // Only files are registered with kind 1.
    return record && record->kind == 1 ? static_cast<ResFile*>(record->object) : nullptr;
}

Resource* ResFileMap::ResourceForHandle(UHandle h) const {
    Resource* found = nullptr;
    ForEach([&](MagicCookie_t, ResClassStorage* record) {
        Resource* r = nullptr;
        // ForEach can't stop early, so the test of found keeps the first match and skips further
        // searches.
        if (!found && record->object && record->object->GetResourceForHandle(h, &r) == mgNoErr)
            found = r;
    });
    return found;
}

void ResFileMap::Forget(ResChain const* gone) {
    ForEach([gone](MagicCookie_t, ResClassStorage* record) {
        // Chains hold plain pointers to their files. Putting gNULLResFile in place of the one that
        // goes keeps their later lookups from reaching a deleted object. A reserved record's null
        // object fails the cast and is passed over.
        if (auto* chain = dynamic_cast<ZBResChain*>(record->object))
            chain->ReplaceFile(gone, &gNULLResFile);
    });
}

void DisposeResObject(ResChain* object) {
    if (!object)
        return;
    // Forget must run while the object still exists and before its address can be reused. The
    // handle cache is emptied last, so nothing it gathered up to the deletion remains.
    if (gMap)
        gMap->Forget(object);
    delete object;
    gResHandleCache.Empty();
}
