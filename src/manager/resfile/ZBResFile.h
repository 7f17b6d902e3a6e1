// Open resource files (ZBResFile), their loaded resources (ZBResource) and the factory through
// which the resource manager creates, opens and inspects resource files.
//
// A ZBResFile keeps its map in a handle exactly as stored (see RsrcFormat.h). A loaded resource
// is owned by its file: the slot word of its reference holds its number in the file's table.
// One lock, gRsrcRights (owner-recursive), guards every map and every loaded resource.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "manager/resfile/ResChain.h"
#include "manager/resfile/ResourceData.h"
#include "manager/resfile/ZBResFileIO.h"

extern ThMutex gRsrcRights;
// Next id RUniqueID proposes; shared by all files.
extern int32_t gUID;

// Holds gRsrcRights for its scope.
class RsrcLock {
public:
    RsrcLock() : m_mutex(gRsrcRights) { ThMutexAcquire(m_mutex); }
    ~RsrcLock() { ThMutexRelease(m_mutex); }
    RsrcLock(RsrcLock const&) = delete;
    RsrcLock& operator=(RsrcLock const&) = delete;

private:
    ThMutex m_mutex;
};

class ZBResFile;

// The last resource looked up in a file, with its type and the offset of its reference in the
// map (an offset, since the map handle may move).
class ResCache {
public:
    void Reset() { *this = ResCache(); }
    void Set(Resource* r, uint32_t type, UHandle map, int32_t entry);
    // A hit on the resource gives its type and entry.
    bool FindRL(Resource const* r, UHandle map, uint32_t* type, int32_t* entry) const;
    // A hit on the resource holding the handle.
    bool FindHandle(UHandle h, UHandle map, uint32_t* type, int32_t* entry) const;
    Resource* Key() const { return m_key; }

private:
    Resource* m_key = nullptr;
    uint32_t m_type = 0;
    UHandle m_map = nullptr;
    int32_t m_entry = 0;
};

class ZBResource final : public Resource {
public:
    ZBResource(ZBResFile* file, ResourceData* data) : m_file(file), m_data(data) {}
    ~ZBResource() override;

    MgErr RRelease() override;
    MgErr RChanged() override;
    MgErr DetachResource() override;
    MgErr RSetAttrs(int32_t attrs) override;
    MgErr RSize(int32_t* size) const override;
    MgErr RGetInfo(int32_t* id, uint32_t* type, unsigned char* name) const override;
    MgErr RGetAttrs(int32_t* attrs) const override;
    UHandle GetSharedDSHandle() const override;
    MgErr DetachHandle() override;
    int32_t GetSize() const override;
    void* GetData() const override;
    bool ContainsHandle(UHandle h) const override;

private:
    friend class ZBResFile;

    // The file (or 13), the entry and its type of this resource.
    MgErr FindMyEntry(int32_t* entry, uint32_t* type) const;
    // Under the resource lock, finds the entry and its type and gives f(entry, type)'s result.
    template <class F>
    MgErr AtMyEntry(F f) const;
    // Adds attrs to the entry's attributes, or replaces them (keeping a pending changed bit),
    // and marks the map changed.
    MgErr ChangeAttrs(bool keepOthers, int32_t attrs);

    ZBResFile* m_file;
    std::unique_ptr<ResourceData> m_data;
};

class ZBResFile final : public ResFile {
public:
    // Closed: no I/O object, no map.
    ZBResFile();
    // Open, in memory only, with an empty map of the creator and type; throws ZBExcept (2) when
    // the map cannot be allocated.
    ZBResFile(uint32_t creator, uint32_t type);
    ~ZBResFile() override;
    ZBResFile(ZBResFile const&) = delete;
    ZBResFile& operator=(ZBResFile const&) = delete;

    // Reads the header and map through io, which the file owns from then on when it succeeds.
    MgErr Open(ZBResfileIO* io);

    MgErr RCloseFile() override;
    MgErr RGet(uint32_t type, int32_t id, Resource** out) override;
    MgErr RExists(uint32_t type, int32_t id, int32_t* exists) override;
    MgErr RGetNamed(uint32_t type, ConstPStr name, Resource** out) override;
    MgErr RGetIndStringPtr(ConstPStr* out, int32_t id, int32_t index, uint32_t type) override;
    MgErr GetResourceForHandle(UHandle h, Resource** out) override;

    MgErr RUpdateFile() override;
    MgErr RAddPtr(unsigned char const* data, int32_t size, uint32_t type, int32_t id, ConstPStr name) override;
    MgErr RAdd(UHandle h, uint32_t type, int32_t id, ConstPStr name) override;
    MgErr RReplacePtr(unsigned char const* data, int32_t size, uint32_t type, int32_t id) override;
    MgErr RReplaceDSHandle(UHandle h, uint32_t type, int32_t id) override;
    MgErr RRemove(Resource* r) override;
    MgErr RCount(uint32_t type, int32_t* count) override;
    MgErr RCountTypes(int32_t* count) override;
    MgErr RGetInd(uint32_t type, int32_t index, Resource** out) override;
    MgErr RGetIndType(uint32_t* type, int32_t index) override;
    MgErr RUniqueID(uint32_t type, int32_t* id) override;
    MgErr RGetModDate(Path_t** p, uint32_t* date, int32_t* readOnly) override;
    MgErr RGetFileAttrs(int32_t* attrs) override;
    MgErr RSetFileAttrs(int32_t attrs) override;
    MgErr RPreAllocFile(int32_t count) override;
    MgErr RGetMemFileHandle(UHandle* out) override;

    // The map as it stands (null while closed); read it under gRsrcRights.
    UHandle Map() const { return m_map; }

private:
    friend class ZBResource;

    bool IsReadOnly() const;
    ZBResource* Loaded(int32_t entry) const;
    // The entry and type of a resource of this file, through the cache or a search; 15 when
    // none holds it.
    MgErr FindEntry(Resource const* r, int32_t* entry, uint32_t* type);
    // Entry of the type and id, or -1.
    int32_t Lookup(uint32_t type, int32_t id) const;
    // Reads the entry's data record into a new resource held by the entry.
    MgErr Load(int32_t entry, ZBResource** out);
    // The loaded resource of an entry, loading it when needed; the cache is set to it.
    MgErr Deliver(int32_t entry, uint32_t type, Resource** out);
    MgErr NewSlot(ZBResource* r, uint32_t* slot);
    // Destroys the entry's resource and frees its slot.
    void DestroyLoaded(int32_t entry);
    // Takes the entry's resource out of the table without destroying it.
    void Unhook(int32_t entry);
    MgErr AddHolder(std::unique_ptr<ResourceData>& holder, uint32_t type, int32_t id, ConstPStr name);
    // Frees every resource and the map and closes the I/O object.
    void Discard();

    // Writing (ZBResFileUpdate.cpp).
    // The length of the entry's data record in the file, checked against the data block.
    MgErr ReadLength(int32_t entry, uint64_t* n);
    // Writes every record that is not in place; *dataSize receives the new data size.
    MgErr Compact(uint32_t* dataSize);
    MgErr WriteRecord(ZBResource const* r, int64_t at);
    MgErr WriteMap(uint32_t dataSize);

    std::unique_ptr<ZBResfileIO> m_io;
    UHandle m_map = nullptr;
    ResCache m_cache;
    uint8_t m_open = 0;
    // Loaded resources by slot number - 1; free numbers are reused.
    std::vector<ZBResource*> m_slots;
    std::vector<uint32_t> m_freeSlots;
};

// Reads the header of the resource block into header (32 bytes): at the start of the file or,
// for a file opened read-only, at the offset its last 4 bytes give. Map and data offsets come
// out absolute; *blockOffset receives the block's start.
MgErr ReadRsrcHeader(ZBResfileIO* io, uint8_t* header, int32_t* blockOffset);

class ResChain;

// Creating, opening and inspecting resource files; each opened file is the caller's.
class ResFileFactory {
public:
    static MgErr Init();
    static MgErr UnInit();
    // permission 0 read and write, 1 read only; type and creator optional.
    static MgErr ROpenFile(Path_t** path, int32_t permission, ResFile** out, uint32_t* type, uint32_t* creator);
    // An empty path stands for the application's own file.
    static MgErr ROpenFileOrApp(Path_t** path, int32_t permission, ResFile** out);
    // Over a file already open; on success the resource file closes it.
    static MgErr ROpenOpenedFile(File file, int32_t permission, ResFile** out, uint32_t* type, uint32_t* creator);
    // Over an image handle, read-only; on success the resource file frees it.
    static MgErr ROpenMemFile(UHandle image, ResFile** out, uint32_t* type, uint32_t* creator);
    static MgErr RNewMemFile(ResFile** out, uint32_t creator, uint32_t type);
    // Writes the header of an empty resource file; the file is not opened as a resource file.
    static MgErr RCreateFile(Path_t** path, int32_t overwrite, uint32_t creator, uint32_t type, int32_t accessRights);
    static MgErr RGetResFileType(Path_t** path, uint32_t* type, uint32_t* creator);
    static MgErr RSetResFileType(Path_t** path, uint32_t type, uint32_t creator);
    static MgErr RGetModDate(Path_t** path, uint32_t* date, int32_t* readOnly);
    // A chain over the files in order; closing it closes them when ownsFiles is set. A null
    // file in the list gives 1.
    static MgErr RNewResChain(ResChain** out, ResFile* const* files, int32_t count, int32_t ownsFiles);
};
