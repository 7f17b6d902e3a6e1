#include "linker/savable/SavableLinkObj.h"

#include "linker/linkobj/CloseOperation.h"
#include "manager/path/PathManager.h"

bool SavableLinkObj::InheritsFrom(uint32_t code) const {
    return LinkObjKindAccepts(kLinkObjSavable, code);
}

bool DownLoadableLinkObj::InheritsFrom(uint32_t code) const {
    return LinkObjKindAccepts(kLinkObjDownLoadable, code);
}

DownLoadableLinkObj::~DownLoadableLinkObj() {
    if (m_downloadPath)
        FDestroyPath(&m_downloadPath);
}

int32_t DownLoadableLinkObj::GetEzbChannel() const {
    return m_ezbChannel;
}

void DownLoadableLinkObj::SetEzbChannel(int32_t channel) {
    m_ezbChannel = channel;
}

void DownLoadableLinkObj::SetDownloadPath(Path_t** path) {
    if (m_downloadPath && m_downloadPath != path)
        FDestroyPath(&m_downloadPath);
    m_downloadPath = path;
}

MgErr SavableLinkObj::LeakProofAdd() {
    LeakProofer::gLeakProofer.Add(this);
    return mgNoErr;
}

MgErr SavableLinkObj::LeakProofRemove() {
    LeakProofer::gLeakProofer.Remove(this);
    return mgNoErr;
}
