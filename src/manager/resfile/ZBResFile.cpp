// Opening and closing resource files, the table of loaded resources and the loading of data.

#include "manager/resfile/ZBResFile.h"

#include <cstring>
#include <new>

#include "manager/format/ZBExcept.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/RsrcMapParse.h"

static const char _rcsid_[] = "";

ThMutex gRsrcRights = nullptr;
int32_t gUID = 128;

using namespace rsrc;

namespace {

constexpr char kSource[] = "manager/zbresfile";

// Reads the map that the header names into a new handle and checks it.
MgErr ReadMap(ZBResfileIO* io, uint8_t const* header, int32_t block, UHandle* out) {
    const uint32_t mapOffset = U32(header + kHMapOffset);
    const uint32_t mapSize = U32(header + kHMapSize);
    if (mapSize == 0) {
        *out = DSNewHClr(kEmptyMapSize);
        if (!*out)
            return mFullErr;
        std::memcpy(**out, header, kHeaderSize);
        Put32(**out + kMTypeListOffset, kMTypeList);
        return mgNoErr;
    }
    if (mapSize < uint32_t(kEmptyMapSize))
        return rMapErr;
    int64_t fileSize = 0;
    if (MgErr err = io->GetSize(&fileSize))
        return err;
    // Nothing is allocated for a map the file cannot hold.
    if (mapOffset > fileSize || mapOffset > uint32_t(INT32_MAX))
        return fEOF;
    if (int64_t(mapOffset) + mapSize > fileSize || int64_t(mapOffset) + mapSize > INT32_MAX)
        return rFNotOpen;
    *out = DSNewHandle(mapSize);
    if (!*out)
        return mFullErr;
    if (MgErr err = io->Seek(int32_t(mapOffset), fStart))
        return err;
    if (MgErr err = io->Read(int32_t(mapSize), nullptr, **out))
        return err;
    if (MgErr err = CheckMap(*out, header))
        return err;
    uint8_t* map = **out;
    const uint64_t mapAt = uint64_t(U32(map + kHMapOffset)) + uint32_t(block);
    const uint64_t dataAt = uint64_t(U32(map + kHDataOffset)) + uint32_t(block);
    if (mapAt > UINT32_MAX || dataAt > UINT32_MAX)
        return rMapErr;
    Put32(map + kHMapOffset, uint32_t(mapAt));
    Put32(map + kHDataOffset, uint32_t(dataAt));
    return mgNoErr;
}

}  // namespace

void ResCache::Set(Resource* r, uint32_t type, UHandle map, int32_t entry) {
    m_key = r;
    m_type = type;
    m_map = map;
    m_entry = entry;
}

bool ResCache::FindRL(Resource const* r, UHandle map, uint32_t* type, int32_t* entry) const {
    if (!r || r != m_key || map != m_map)
        return false;
    *type = m_type;
    *entry = m_entry;
    return true;
}

bool ResCache::FindHandle(UHandle h, UHandle map, uint32_t* type, int32_t* entry) const {
    if (!h || !m_key || map != m_map || !m_key->ContainsHandle(h))
        return false;
    *type = m_type;
    *entry = m_entry;
    return true;
}

MgErr ReadRsrcHeader(ZBResfileIO* io, uint8_t* header, int32_t* blockOffset) {
    if (!io || !header || !blockOffset) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "ZBResFile::ReadRsrcHeader, Bad Argument";
        return mgArgErr;
    }
    *blockOffset = 0;
    io->Seek(0, fStart);
    for (bool appended = false;; appended = true) {
        int32_t got = 0;
        const MgErr err = io->Read(kHeaderSize, &got, header);
        if (err && err != rFNotOpen)
            return err;
        if (got < kHeaderSize)
            return fEOF;
        const HeaderState state = CheckHeader(header);
        if (state != HeaderState::kInvalid) {
            const uint64_t mapAt = uint64_t(U32(header + kHMapOffset)) + uint32_t(*blockOffset);
            const uint64_t dataAt = uint64_t(U32(header + kHDataOffset)) + uint32_t(*blockOffset);
            if (mapAt > UINT32_MAX || dataAt > UINT32_MAX)
                return rFNotOpen;
            Put32(header + kHMapOffset, uint32_t(mapAt));
            Put32(header + kHDataOffset, uint32_t(dataAt));
            return state == HeaderState::kTooNew ? rVersionErr : mgNoErr;
        }
        // Only a file opened read-only may carry its block behind other bytes, and only one.
        if (appended || io->Mode() != kRsrcReadOnly)
            return rFNotOpen;
        if (MgErr e = io->Seek(-4, fEnd))
            return e;
        uint8_t tail[4];
        if (MgErr e = io->Read(4, nullptr, tail))
            return e;
        const int32_t offset = S32(tail);
        int64_t size = 0;
        if (io->GetSize(&size) != mgNoErr || offset < 0 || offset >= size || io->Seek(offset, fStart) != mgNoErr)
            return rFNotOpen;
        *blockOffset = offset;
    }
}

ZBResFile::ZBResFile() = default;

ZBResFile::ZBResFile(uint32_t creator, uint32_t type) {
    m_io = std::make_unique<ZBResfileIO>(UHandle(nullptr), kRsrcReadWrite);
    m_map = DSNewHClr(kEmptyMapSize);
    if (!m_map)
        throw ZBExcept(mFullErr, "Cannot allocate resource map handle", kSource, __LINE__);
    PutEmptyHeader(*m_map, creator, type);
    Put32(*m_map + kMTypeListOffset, kMTypeList);
    m_open = 1;
}

ZBResFile::~ZBResFile() {
    if (m_open && RCloseFile() != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "Resource file destroyed without writing its changes";
        RsrcLock lock;
        Discard();
    }
}

MgErr ZBResFile::Open(ZBResfileIO* io) {
    if (!io) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "fileIO object is NULL";
        return mgArgErr;
    }
    if (m_open)
        return mgArgErr;
    if (MgErr err = io->Seek(0, fStart)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "cannot seek to start of resource file";
        return err;
    }
    if (io->IsImage() && (io->HasFile() || io->Mode() != kRsrcReadOnly)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Cannot memory map the resource file";
        return mgArgErr;
    }
    RsrcLock lock;
    uint8_t header[kHeaderSize];
    int32_t block = 0;
    if (MgErr err = ReadRsrcHeader(io, header, &block))
        return err;
    UHandle map = nullptr;
    if (MgErr err = ReadMap(io, header, block, &map)) {
        DSDisposeHandle(map);
        return err;
    }
    if (m_io.get() != io)
        m_io.reset(io);
    m_map = map;
    uint8_t* m = *map;
    Put32(m + kMAttrs, io->Mode() == kRsrcReadOnly ? kMapReadOnly : 0);
    if (GetAWord(m + kHVersion) <= 2)
        SetAWord(m + kHMarker, kMarker);
    SetAWord(m + kHVersion, kVersion);
    m_open = 1;
    return mgNoErr;
}

MgErr ZBResFile::RCloseFile() {
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    if (MgErr err = RUpdateFile())
        return err;
    Discard();
    return mgNoErr;
}

void ZBResFile::Discard() {
    for (ZBResource* r : m_slots)
        delete r;
    m_slots.clear();
    m_freeSlots.clear();
    m_cache.Reset();
    DSDisposeHandle(m_map);
    m_map = nullptr;
    if (m_io)
        m_io->Close();
    m_open = 0;
}

bool ZBResFile::IsReadOnly() const {
    return !m_map || (S32(*m_map + kMAttrs) & kMapReadOnly) != 0;
}

ZBResource* ZBResFile::Loaded(int32_t entry) const {
    const uint32_t slot = U32(*m_map + entry + kRefSlot);
    return slot == 0 || slot > m_slots.size() ? nullptr : m_slots[slot - 1];
}

MgErr ZBResFile::NewSlot(ZBResource* r, uint32_t* slot) {
    try {
        if (m_freeSlots.empty()) {
            m_slots.push_back(r);
            // Room for every number to come back, so that freeing one never allocates.
            m_freeSlots.reserve(m_slots.size());
            *slot = uint32_t(m_slots.size());
        } else {
            *slot = m_freeSlots.back();
            m_freeSlots.pop_back();
            m_slots[*slot - 1] = r;
        }
        return mgNoErr;
    } catch (std::bad_alloc const&) {
        if (!m_slots.empty() && m_slots.back() == r)
            m_slots.pop_back();
        return mFullErr;
    }
}

void ZBResFile::Unhook(int32_t entry) {
    uint8_t* e = *m_map + entry;
    const uint32_t slot = U32(e + kRefSlot);
    m_slots[slot - 1] = nullptr;
    m_freeSlots.push_back(slot);
    Put32(e + kRefSlot, 0u);
}

void ZBResFile::DestroyLoaded(int32_t entry) {
    ZBResource* r = Loaded(entry);
    Unhook(entry);
    delete r;
}

MgErr ZBResFile::FindEntry(Resource const* r, int32_t* entry, uint32_t* type) {
    uint8_t const* map = *m_map;
    if (!r || !HoldsResources(map))
        return rNotFound;
    if (m_cache.FindRL(r, m_map, type, entry)) {
        if (Loaded(*entry) == r)
            return mgNoErr;
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "ResCache::FindRL, Error in cache logic. Hit on stale entry.";
    }
    for (int32_t i = 0, types = TypeCount(map); i < types; ++i) {
        const int32_t list = RefList(map, i);
        for (int32_t k = 0, n = RefCount(map, i); k < n; ++k) {
            const int32_t e = list + kRefEntrySize * k;
            if (Loaded(e) == r) {
                *entry = e;
                *type = TypeCode(map, i);
                m_cache.Set(const_cast<Resource*>(r), *type, m_map, e);
                return mgNoErr;
            }
        }
    }
    return rNotFound;
}

int32_t ZBResFile::Lookup(uint32_t type, int32_t id) const {
    uint8_t const* map = *m_map;
    const int32_t t = HoldsResources(map) ? FindType(map, type) : -1;
    return t < 0 ? -1 : FindId(map, t, id);
}

MgErr ZBResFile::Load(int32_t entry, ZBResource** out) {
    if (ZBResource* r = Loaded(entry)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "already have non-null dataHolder";
        *out = r;
        return mgNoErr;
    }
    uint64_t n = 0;
    if (MgErr err = ReadLength(entry, &n))
        return err;
    // The file is now positioned at the first data byte.
    uint8_t const* map = *m_map;
    const uint64_t at = uint64_t(U32(map + kHDataOffset)) + U32(map + entry + kRefData) + 4;
    std::unique_ptr<ResourceData> holder;
    if (m_io->IsImage()) {
        holder.reset(new (std::nothrow) MappedResource(m_io->Image() + at, int32_t(n)));
    } else {
        UHandle h = DSNewHandle(uint32_t(n));
        if (!h)
            return mFullErr;
        if (MgErr err = m_io->Read(int32_t(n), nullptr, *h)) {
            DSDisposeHandle(h);
            return err;
        }
        holder.reset(new (std::nothrow) DSHandleResource(h));
        if (!holder)
            DSDisposeHandle(h);
    }
    ZBResource* r = holder ? new (std::nothrow) ZBResource(this, holder.get()) : nullptr;
    if (!r)
        return mFullErr;
    holder.release();
    uint32_t slot = 0;
    if (MgErr err = NewSlot(r, &slot)) {
        delete r;
        return err;
    }
    Put32(*m_map + entry + kRefSlot, slot);
    *out = r;
    return mgNoErr;
}

MgErr ZBResFile::Deliver(int32_t entry, uint32_t type, Resource** out) {
    ZBResource* r = Loaded(entry);
    if (!r) {
        if (MgErr err = Load(entry, &r))
            return err;
    }
    m_cache.Set(r, type, m_map, entry);
    *out = r;
    return mgNoErr;
}
