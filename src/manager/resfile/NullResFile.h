// The objects that stand in for a refnum that names no resource file and for a handle that no
// open resource file holds, so that callers never test for them.
#pragma once

#include "manager/resfile/ResChain.h"

// Every operation answers 13, except GetResourceForHandle (15) and the two that files of this
// kind lack (8).
class NULLResFile final : public ResFile {
public:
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
};

// Every query answers 15 with its outputs cleared; the data accessors give null, 0 and false.
class NULLResource final : public Resource {
public:
    // Reports "Releasing a non-resource" at level 2.
    MgErr RRelease() override;
    MgErr RChanged() override;
    MgErr DetachResource() override;
    MgErr RSetAttrs(int32_t attrs) override;
    MgErr RSize(int32_t* size) const override;
    MgErr RGetInfo(int32_t* id, uint32_t* type, unsigned char* name) const override;
    MgErr RGetAttrs(int32_t* attrs) const override;
    UHandle GetSharedDSHandle() const override { return nullptr; }
    MgErr DetachHandle() override;
    int32_t GetSize() const override { return 0; }
    void* GetData() const override { return nullptr; }
    bool ContainsHandle(UHandle) const override { return false; }
};

extern NULLResFile gNULLResFile;
extern NULLResource gNULLResource;
