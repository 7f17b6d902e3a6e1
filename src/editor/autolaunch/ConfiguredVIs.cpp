/*
 * Owns the path list read from the configuration and opens single paths from it. Taking a path off
 * passes it to the caller, and OpenConfiguredVI in turn destroys it on each of its ways out.
 */
#include "editor/autolaunch/ConfiguredVIs.h"

#include "context/app/ZBContext.h"
#include "linker/locate/PseudoPaths.h"
#include "manager/report/DebugStream.h"

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/path/PathManager.h"
#include "manager/text/HObjList.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kLast = 0x7FFFFFFF;

}  // namespace

// Four zero bytes are a list with count 0, so the list is valid even if the key cannot be read.
CfgPathList::CfgPathList(unsigned char const* key) : m_list(DSNewHClr(sizeof(int32_t))) {
    m_read = m_list && CfgGetDefault(kCfgPathList, key, m_list) == mgNoErr;
}

CfgPathList::~CfgPathList() {
    if (!m_list)
        return;
    // The paths still in the list go first, as disposing of the list handle does not reach them.
    while (Path_t** path = TakeLast())
        FDestroyPath(&path);
    DSDisposeHandle(m_list);
}

Path_t** CfgPathList::TakeFirst() {
    if (!m_list || HObjListData(m_list)->count <= 0)
        return nullptr;
    return static_cast<Path_t**>(HObjListDelete(m_list, 0));
}

Path_t** CfgPathList::TakeLast() {
    if (!m_list || HObjListData(m_list)->count <= 0)
        return nullptr;
    return static_cast<Path_t**>(HObjListDelete(m_list, kLast));
}

MgErr OpenConfiguredVI(ZBContext* context, Path_t** path, int32_t flags, char const* module, char const* what) {
    if (!FIsAbsPath(path)) {
        DebugStream(module, __LINE__, _rcsid_, kDPrintf) << what << path << " has a bad path type";
        FDestroyPath(&path);
        return mgArgErr;
    }
    // Works on the address of path, so the open and the final destroy use whatever path it leaves
    // there.
    FResolvePseudoPath(&path, nullptr);
    VirtualInstrument* vi = nullptr;
    MgErr const err = context->OpenInstrument(&path, &vi, flags, nullptr);
    FDestroyPath(&path);
    // An open that reports no error but yields no VI counts as not found.
    return err != mgNoErr ? err : vi ? MgErr{mgNoErr} : MgErr{fnfErr};
}
