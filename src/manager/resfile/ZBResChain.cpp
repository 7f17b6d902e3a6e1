#include "manager/resfile/ZBResChain.h"

#include <algorithm>
#include <utility>

#include "manager/resfile/RsrcFormat.h"

ZBResChain::ZBResChain(std::vector<ResFile*> files, int32_t ownsFiles)
    : m_files(std::move(files)), m_ownsFiles(ownsFiles) {}

ZBResChain::~ZBResChain() {
    RCloseFile();
}

MgErr ZBResChain::RCloseFile() {
    if (m_ownsFiles) {
        for (ResFile* f : m_files)
            f->RCloseFile();
    }
    m_files.clear();
    return mgNoErr;
}

template <typename Ask>
MgErr ZBResChain::Search(Ask ask) {
    for (ResFile* f : m_files) {
        const MgErr err = ask(f);
        if (err != rNotFound)
            return err;
    }
    return rNotFound;
}

MgErr ZBResChain::RGet(uint32_t type, int32_t id, Resource** out) {
    if (!out)
        return mgArgErr;
    return Search([&](ResFile* f) { return f->RGet(type, id, out); });
}

MgErr ZBResChain::RExists(uint32_t type, int32_t id, int32_t* exists) {
    return Search([&](ResFile* f) { return f->RExists(type, id, exists); });
}

MgErr ZBResChain::RGetNamed(uint32_t type, ConstPStr name, Resource** out) {
    return Search([&](ResFile* f) { return f->RGetNamed(type, name, out); });
}

MgErr ZBResChain::RGetIndStringPtr(ConstPStr* out, int32_t id, int32_t index, uint32_t type) {
    if (!out)
        return mgArgErr;
    return Search([&](ResFile* f) { return f->RGetIndStringPtr(out, id, index, type); });
}

MgErr ZBResChain::GetResourceForHandle(UHandle, Resource**) {
    return rNotFound;
}

void ZBResChain::ReplaceFile(ResChain const* gone, ResFile* by) {
    std::replace_if(m_files.begin(), m_files.end(), [gone](ResFile* f) { return f == gone; }, by);
}
