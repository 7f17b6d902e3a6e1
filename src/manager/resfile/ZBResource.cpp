// Loaded resources: the bytes of one reference of an open resource file.

#include "manager/report/DebugStream.h"
#include "manager/resfile/ResHandleCache.h"
#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/ZBResFile.h"

static const char _rcsid_[] = "";

using namespace rsrc;

namespace {

constexpr char kSource[] = "manager/zbresfile";

}  // namespace

ZBResource::~ZBResource() {
    gResHandleCache.Forget(this);
}

MgErr ZBResource::FindMyEntry(int32_t* entry, uint32_t* type) const {
    if (!m_file || !m_file->m_open)
        return rFNotOpen;
    return m_file->FindEntry(this, entry, type);
}

template <class F>
MgErr ZBResource::AtMyEntry(F f) const {
    RsrcLock lock;
    int32_t entry = 0;
    uint32_t type = 0;
    if (MgErr err = FindMyEntry(&entry, &type))
        return err;
    return f(entry, type);
}

MgErr ZBResource::RRelease() {
    RsrcLock lock;
    int32_t entry = 0;
    uint32_t type = 0;
    if (MgErr err = FindMyEntry(&entry, &type)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "Releasing a non-resource";
        return err;
    }
    if (S32(*m_file->m_map + entry + kRefAttrs) & kResChanged) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "!!! Tried to release a changed resource";
        return mgArgErr;
    }
    ZBResFile* file = m_file;
    file->m_cache.Reset();
    // Destroys this object.
    file->DestroyLoaded(entry);
    return mgNoErr;
}

MgErr ZBResource::ChangeAttrs(bool keepOthers, int32_t attrs) {
    return AtMyEntry([&](int32_t entry, uint32_t) -> MgErr {
        if (m_file->IsReadOnly())
            return fNoPerm;
        uint8_t* map = *m_file->m_map;
        const int32_t old = S32(map + entry + kRefAttrs);
        // A pending write is never dropped: new attributes keep the changed bit.
        Put32(map + entry + kRefAttrs, (keepOthers ? old : old & kResChanged) | attrs);
        Put32(map + kMAttrs, S32(map + kMAttrs) | kMapChanged);
        return mgNoErr;
    });
}

MgErr ZBResource::RChanged() {
    return ChangeAttrs(true, kResChanged);
}

MgErr ZBResource::RSetAttrs(int32_t attrs) {
    return ChangeAttrs(false, attrs);
}

MgErr ZBResource::DetachResource() {
    return AtMyEntry([&](int32_t entry, uint32_t) -> MgErr {
        if (S32(*m_file->m_map + entry + kRefAttrs) & kResChanged) {
            DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "!!! Tried to detach a changed resource";
            return rNotFound;
        }
        m_file->Unhook(entry);
        if (m_data)
            m_data->ReleaseData();
        m_file->m_cache.Reset();
        m_file = nullptr;
        return mgNoErr;
    });
}

MgErr ZBResource::DetachHandle() {
    RsrcLock lock;
    if (m_data)
        m_data->ReleaseData();
    if (m_file)
        m_file->m_cache.Reset();
    return mgNoErr;
}

MgErr ZBResource::RSize(int32_t* size) const {
    if (!size)
        return mgArgErr;
    *size = -1;
    return AtMyEntry([&](int32_t, uint32_t) -> MgErr {
        *size = m_data ? m_data->GetSize() : 0;
        return mgNoErr;
    });
}

MgErr ZBResource::RGetInfo(int32_t* id, uint32_t* type, unsigned char* name) const {
    return AtMyEntry([&](int32_t entry, uint32_t code) -> MgErr {
        uint8_t const* map = *m_file->m_map;
        if (id)
            *id = S32(map + entry + kRefId);
        if (type)
            *type = code;
        if (name) {
            uint8_t const* stored = EntryName(map, entry);
            if (stored)
                PStrCpy(name, stored);
            else
                name[0] = 0;
        }
        return mgNoErr;
    });
}

MgErr ZBResource::RGetAttrs(int32_t* attrs) const {
    if (!attrs)
        return mgArgErr;
    return AtMyEntry([&](int32_t entry, uint32_t) -> MgErr {
        *attrs = S32(*m_file->m_map + entry + kRefAttrs);
        return mgNoErr;
    });
}

UHandle ZBResource::GetSharedDSHandle() const {
    RsrcLock lock;
    return m_file && m_data ? m_data->GetSharedDSHandle() : nullptr;
}

int32_t ZBResource::GetSize() const {
    RsrcLock lock;
    return m_file && m_data ? m_data->GetSize() : 0;
}

void* ZBResource::GetData() const {
    RsrcLock lock;
    return m_file && m_data ? m_data->GetDataPtr() : nullptr;
}

bool ZBResource::ContainsHandle(UHandle h) const {
    return m_data && m_data->ContainsHandle(h);
}
