#include "FixResFile.h"

#include "manager/memory/MemoryManager.h"
#include "manager/resfile/ResourceManager.h"

FixResFile::FixResFile(uint32_t fileType) {
    m_err = RNewMemFile(&m_file, kFixCreator, fileType);
}

FixResFile::~FixResFile() {
    if (m_file)
        RDisposeRefnum(m_file);
}

FixResFile& FixResFile::Add(uint32_t type, int32_t id, FixBytes const& bytes) {
    if (m_err)
        return *this;
    UHandle h = FixNewHandle(bytes);
    if (!h) {
        m_err = mFullErr;
        return *this;
    }
    static unsigned char const kNoName[1] = {0};
    m_err = RAdd(h, m_file, type, id, kNoName);
    if (m_err)
        DSDisposeHandle(h);
    return *this;
}

FixResFile& FixResFile::Note(MgErr err) {
    if (!m_err)
        m_err = err;
    return *this;
}

MgErr FixResFile::Image(FixBytes* image) {
    if (m_err)
        return m_err;
    UHandle h = nullptr;
    if (MgErr const err = RGetMemFileHandle(m_file, &h))
        return err;
    image->assign(*h, *h + DSGetHandleSize(h));
    DSDisposeHandle(h);
    return mgNoErr;
}

MgErr FixResFileImage(uint32_t fileType, std::vector<FixResource> const& resources, FixBytes* image) {
    FixResFile file(fileType);
    for (FixResource const& r : resources)
        file.Add(r.type, r.id, r.bytes);
    return file.Image(image);
}
