#include "manager/path/AutoPath.h"

#include <algorithm>
#include <new>
#include <vector>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

bool StaticAutoPath::M_disposeCalled = false;

namespace {

// Built on first use, so objects constructed during static initialisation find it; destroyed
// after every object that registered in it.
std::vector<StaticAutoPath*>& AllStaticAutoPaths() {
    static std::vector<StaticAutoPath*> s_all;
    return s_all;
}

}  // namespace

StaticAutoPath::StaticAutoPath(Path_t** initial) : m_path(initial) {
    if (!initial || FPathToPath(&m_path) != mgNoErr)
        m_path = nullptr;
    try {
        AllStaticAutoPaths().push_back(this);
    } catch (std::bad_alloc const&) {
        // Unregistered: its path is freed by its own destructor only.
    }
}

StaticAutoPath::~StaticAutoPath() {
    if (!M_disposeCalled) {
        DebugStream("manager/AutoMagic", __LINE__, _rcsid_, kDWarnInternal)
            << "If you've hit this DWarn, it means you have a non-static StaticAutoPath.  Use AutoPath "
               "instead, or declare your StaticAutoPath as static.";
    }
    std::vector<StaticAutoPath*>& all = AllStaticAutoPaths();
    auto const found = std::find(all.begin(), all.end(), this);
    if (found != all.end())
        all.erase(found);
    FDestroyPath(&m_path);
}

int32_t StaticAutoPath::RegisteredCount() {
    return static_cast<int32_t>(AllStaticAutoPaths().size());
}

void DisposeAllStaticAutoPaths() {
    if (StaticAutoPath::M_disposeCalled) {
        DebugStream("manager/AutoMagic", __LINE__, _rcsid_, kDWarnInternal)
            << "DisposeAllStaticAutoPaths() has already been called!  It should only be called from UnInitApp()!";
    }
    StaticAutoPath::M_disposeCalled = true;
    std::vector<StaticAutoPath*>& all = AllStaticAutoPaths();
    for (StaticAutoPath* path : all)
        FDestroyPath(&path->m_path);
    std::vector<StaticAutoPath*>().swap(all);
}
