/*
 * The answers are fixed: no configuration is kept or read, and the group number decides at most
 * the status and whether a warning is written. Group 0 passes without a warning except in
 * OstrelGetNumItems, which ignores the group and reports every call.
 */
#include "IO/OstrelHooks.h"

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr MgErr kGroupItemErr = 107;

void NotSupported(char const* text) {
    DebugStream("IO/OstrelHooks", __LINE__, _rcsid_, kDWarn) << text;
}

MgErr GroupItemAnswer(int32_t group) {
    if (group != 0)
        NotSupported("ZBOstrelIsCurrentConfigCurrent: group not supported");
    return kGroupItemErr;
}

}  // namespace

void OstrelInit() {}

extern "C" {

MgErr OstrelUpdateToCurrentConfig(int32_t group) {
    if (group == 0)
        return mgNoErr;
    NotSupported("OstrelUpdateToCurrentConfig: group not supported");
    return mgArgErr;
}

int32_t ZBOstrelIsCurrentConfigCurrent(int32_t group) {
    if (group != 0)
        NotSupported("ZBOstrelIsCurrentConfigCurrent: group not supported");
    return 1;
}

MgErr OstrelGetNumItems(int32_t, int32_t* count) {
    NotSupported("OstrelGetNumItems: group not supported");
    if (count)
        *count = 0;
    return mgArgErr;
}

// A null info is refused before the group is looked at, so that call writes no warning even for
// group 5.
MgErr OstrelGetItemInfo(int32_t group, int32_t, int32_t, void* info) {
    return info ? GroupItemAnswer(group) : MgErr{mgArgErr};
}

MgErr OstrelGetItem(int32_t group, int32_t, int32_t, int32_t* item) {
    // Cleared first because the answer below is an error for every group, 0 included; the caller
    // then finds 0 rather than an old value.
    if (item)
        *item = 0;
    return GroupItemAnswer(group);
}

MgErr OstrelNewDialog() {
    return mgNotSupported;
}

MgErr GetTargetStringForAssistant() {
    return mgNoErr;
}
}
