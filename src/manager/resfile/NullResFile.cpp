#include "manager/resfile/NullResFile.h"

#include "manager/report/DebugStream.h"
#include "manager/resfile/RsrcFormat.h"

static const char _rcsid_[] = "";

NULLResFile gNULLResFile;
NULLResource gNULLResource;

namespace {

template <typename T>
void Clear(T* out, T value) {
    if (out)
        *out = value;
}

}  // namespace

MgErr NULLResFile::RCloseFile() {
    return rFNotOpen;
}

MgErr NULLResFile::RGet(uint32_t, int32_t, Resource** out) {
    Clear<Resource*>(out, nullptr);
    return rFNotOpen;
}

MgErr NULLResFile::RExists(uint32_t, int32_t, int32_t* exists) {
    Clear(exists, 0);
    return rFNotOpen;
}

MgErr NULLResFile::RGetNamed(uint32_t, ConstPStr, Resource** out) {
    Clear<Resource*>(out, nullptr);
    return rFNotOpen;
}

MgErr NULLResFile::RGetIndStringPtr(ConstPStr* out, int32_t, int32_t, uint32_t) {
    Clear<ConstPStr>(out, nullptr);
    return rFNotOpen;
}

MgErr NULLResFile::GetResourceForHandle(UHandle, Resource** out) {
    Clear<Resource*>(out, nullptr);
    return rNotFound;
}

MgErr NULLResFile::RUpdateFile() {
    return rFNotOpen;
}

MgErr NULLResFile::RAddPtr(unsigned char const*, int32_t, uint32_t, int32_t, ConstPStr) {
    return rFNotOpen;
}

MgErr NULLResFile::RAdd(UHandle, uint32_t, int32_t, ConstPStr) {
    return rFNotOpen;
}

MgErr NULLResFile::RReplacePtr(unsigned char const*, int32_t, uint32_t, int32_t) {
    return rFNotOpen;
}

MgErr NULLResFile::RReplaceDSHandle(UHandle, uint32_t, int32_t) {
    return rFNotOpen;
}

MgErr NULLResFile::RRemove(Resource*) {
    return rFNotOpen;
}

MgErr NULLResFile::RCount(uint32_t, int32_t* count) {
    Clear(count, 0);
    return rFNotOpen;
}

MgErr NULLResFile::RCountTypes(int32_t* count) {
    Clear(count, 0);
    return rFNotOpen;
}

MgErr NULLResFile::RGetInd(uint32_t, int32_t, Resource** out) {
    Clear<Resource*>(out, nullptr);
    return rFNotOpen;
}

MgErr NULLResFile::RGetIndType(uint32_t* type, int32_t) {
    Clear(type, 0u);
    return rFNotOpen;
}

MgErr NULLResFile::RUniqueID(uint32_t, int32_t* id) {
    Clear(id, 0);
    return rFNotOpen;
}

MgErr NULLResFile::RGetModDate(Path_t**, uint32_t* date, int32_t*) {
    Clear(date, 0u);
    return rFNotOpen;
}

MgErr NULLResFile::RGetFileAttrs(int32_t* attrs) {
    Clear(attrs, 0);
    return rFNotOpen;
}

MgErr NULLResFile::RSetFileAttrs(int32_t) {
    return rFNotOpen;
}

MgErr NULLResource::RRelease() {
    DebugStream("manager/resource", __LINE__, _rcsid_, kDWarnInternal) << "Releasing a non-resource";
    return rNotFound;
}

MgErr NULLResource::RChanged() {
    return rNotFound;
}

MgErr NULLResource::DetachResource() {
    return rNotFound;
}

MgErr NULLResource::RSetAttrs(int32_t) {
    return rNotFound;
}

MgErr NULLResource::RSize(int32_t* size) const {
    Clear(size, -1);
    return rNotFound;
}

MgErr NULLResource::RGetInfo(int32_t* id, uint32_t* type, unsigned char* name) const {
    Clear(id, 0);
    Clear(type, 0u);
    Clear<unsigned char>(name, 0);
    return rNotFound;
}

MgErr NULLResource::RGetAttrs(int32_t* attrs) const {
    Clear(attrs, 0);
    return rNotFound;
}

MgErr NULLResource::DetachHandle() {
    return rNotFound;
}
