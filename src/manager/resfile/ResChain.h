// The interfaces of the resource manager's objects: a loaded resource, something resources are
// looked up in (one open file or a chain of them), and an open resource file.
//
// Every operation returns an MgErr: 13 for a file that is not open, 15 for what is not found.
// Resources handed out are borrowed: their file destroys them when they are released, removed or
// the file is closed.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/resfile/RsrcErrors.h"
#include "manager/text/ZbString.h"

class Resource {
public:
    virtual ~Resource() = default;

    // Lets go of the data; the object is gone afterwards. 1 for a changed resource.
    virtual MgErr RRelease() = 0;
    // Marks the data to be written by the next update; 8 on a read-only file.
    virtual MgErr RChanged() = 0;
    // Takes the resource out of its file: the object and the handle of its data become the
    // caller's. 15 for a changed resource.
    virtual MgErr DetachResource() = 0;
    virtual MgErr RSetAttrs(int32_t attrs) = 0;
    virtual MgErr RSize(int32_t* size) const = 0;
    // Each output optional; name is a 256-byte buffer.
    virtual MgErr RGetInfo(int32_t* id, uint32_t* type, unsigned char* name) const = 0;
    virtual MgErr RGetAttrs(int32_t* attrs) const = 0;
    virtual UHandle GetSharedDSHandle() const = 0;
    // The holder forgets its bytes; the resource stays in its file.
    virtual MgErr DetachHandle() = 0;
    virtual int32_t GetSize() const = 0;
    virtual void* GetData() const = 0;
    virtual bool ContainsHandle(UHandle h) const = 0;

protected:
    Resource() = default;
    Resource(Resource const&) = delete;
    Resource& operator=(Resource const&) = delete;
};

class ResChain {
public:
    virtual ~ResChain() = default;

    virtual MgErr RCloseFile() = 0;
    virtual MgErr RGet(uint32_t type, int32_t id, Resource** out) = 0;
    virtual MgErr RExists(uint32_t type, int32_t id, int32_t* exists) = 0;
    virtual MgErr RGetNamed(uint32_t type, ConstPStr name, Resource** out) = 0;
    // The index-th (from 1) Pascal string of a list resource: an int16 count, then the strings.
    virtual MgErr RGetIndStringPtr(ConstPStr* out, int32_t id, int32_t index, uint32_t type) = 0;
    // The loaded resource whose data is the handle; the caller holds gRsrcRights.
    virtual MgErr GetResourceForHandle(UHandle h, Resource** out) = 0;

protected:
    ResChain() = default;
    ResChain(ResChain const&) = delete;
    ResChain& operator=(ResChain const&) = delete;
};

class ResFile : public ResChain {
public:
    // Writes the changes to the file; 0 when there is nothing to write.
    virtual MgErr RUpdateFile() = 0;
    // A new resource with a copy of the bytes.
    virtual MgErr RAddPtr(unsigned char const* data, int32_t size, uint32_t type, int32_t id, ConstPStr name) = 0;
    // A new resource that takes over the handle (on success only).
    virtual MgErr RAdd(UHandle h, uint32_t type, int32_t id, ConstPStr name) = 0;
    virtual MgErr RReplacePtr(unsigned char const* data, int32_t size, uint32_t type, int32_t id) = 0;
    virtual MgErr RReplaceDSHandle(UHandle h, uint32_t type, int32_t id) = 0;
    virtual MgErr RRemove(Resource* r) = 0;
    virtual MgErr RCount(uint32_t type, int32_t* count) = 0;
    virtual MgErr RCountTypes(int32_t* count) = 0;
    // The index-th (from 1) resource of the type in ascending id order.
    virtual MgErr RGetInd(uint32_t type, int32_t index, Resource** out) = 0;
    virtual MgErr RGetIndType(uint32_t* type, int32_t index) = 0;
    // An id the type does not use, 128 or above; *id is 0 when none can be proposed (13 for a
    // file that is not open).
    virtual MgErr RUniqueID(uint32_t type, int32_t* id) = 0;
    virtual MgErr RGetModDate(Path_t** p, uint32_t* date, int32_t* readOnly) = 0;
    virtual MgErr RGetFileAttrs(int32_t* attrs) = 0;
    virtual MgErr RSetFileAttrs(int32_t attrs) = 0;
    // Kinds of files without these give 8.
    virtual MgErr RPreAllocFile(int32_t count);
    virtual MgErr RGetMemFileHandle(UHandle* out);
};
