#include "linker/savable/SavableLinkObj.h"

#include <mutex>
#include <unordered_set>

#include "linker/linkobj/CloseOperation.h"
#include "manager/path/PathManager.h"

namespace {

// The live downloadable objects, as LinkObj pointers; the host-target
// protocol asks from its own threads too.
struct LiveDownLoadables {
    std::mutex lock;
    std::unordered_set<void const*> objects;
};

LiveDownLoadables& Live() {
    static LiveDownLoadables live;
    return live;
}

}  // namespace

bool SavableLinkObj::InheritsFrom(uint32_t code) const {
    return LinkObjKindAccepts(kLinkObjSavable, code);
}

bool DownLoadableLinkObj::InheritsFrom(uint32_t code) const {
    return LinkObjKindAccepts(kLinkObjDownLoadable, code);
}

DownLoadableLinkObj::DownLoadableLinkObj(LinkIdentity const& id) : SavableLinkObj(id) {
    LiveDownLoadables& live = Live();
    std::lock_guard<std::mutex> guard(live.lock);
    live.objects.insert(static_cast<LinkObj const*>(this));
}

bool DownLoadableLinkObj::IsLive(void const* obj) {
    LiveDownLoadables& live = Live();
    std::lock_guard<std::mutex> guard(live.lock);
    return obj && live.objects.count(obj) != 0;
}

DownLoadableLinkObj::~DownLoadableLinkObj() {
    {
        LiveDownLoadables& live = Live();
        std::lock_guard<std::mutex> guard(live.lock);
        live.objects.erase(static_cast<LinkObj const*>(this));
    }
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
