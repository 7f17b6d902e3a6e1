#include "linker/locate/VISearchPath.h"

#include "manager/config/ZBConfigSettings.h"
#include "manager/path/PathManager.h"
#include "manager/text/HObjList.h"

VISearchPathList::~VISearchPathList() {
    Clear();
}

void VISearchPathList::Clear() {
    for (Path_t**& p : m_entries)
        FDestroyPath(&p);
    m_entries.clear();
    m_foundIndex = -1;
}

Path_t** VISearchPathList::Entry(int32_t i) const {
    return i >= 0 && i < Count() ? m_entries[static_cast<size_t>(i)] : nullptr;
}

MgErr VISearchPathList::Assign(Path_t** const* entries, int32_t count, int32_t foundIndex) {
    Clear();
    for (int32_t i = 0; i < count; ++i) {
        Path_t** copy = entries[i];
        if (FPathToPath(&copy) != mgNoErr) {
            Clear();
            return mFullErr;
        }
        m_entries.push_back(copy);
    }
    m_foundIndex = foundIndex >= 0 && foundIndex < count ? foundIndex : -1;
    return mgNoErr;
}

MgErr GetVISearchPath(VISearchPathList* out) {
    UHandle const list = ZBConfigVISearchPath();
    if (!list || DSGetHandleSize(list) < kHObjListHeader)
        return out->Assign(nullptr, 0, -1);
    int32_t const count = HObjListData(list)->count;
    int32_t const room = (DSGetHandleSize(list) - kHObjListHeader) / kHObjListEntry;
    if (count < 0 || count > room)
        return out->Assign(nullptr, 0, -1);
    return out->Assign(reinterpret_cast<Path_t** const*>(HObjListEntries(list)), count, gFoundVIPathIndex);
}
