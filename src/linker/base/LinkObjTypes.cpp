/*
 * Holds the hierarchy of link object kinds as rows of child and parent, and tests a filter code by
 * climbing from a kind towards kLinkObjBase.
 */
#include "linker/base/LinkObjTypes.h"

namespace {

// Each kind and the kind directly above it.
struct KindRow {
    uint32_t kind;
    uint32_t parent;
};

// One row per kind, since Parent takes the first match; a cycle among the rows would keep the
// climb from ending.
constexpr KindRow kKinds[] = {
    {kLinkObjSavable, kLinkObjBase},      {kLinkObjDownLoadable, kLinkObjSavable},
    {kLinkObjVI, kLinkObjDownLoadable},   {kLinkObjLibrary, kLinkObjDownLoadable},
    {kLinkObjHeap, kLinkObjBase},         {kLinkObjDataSpace, kLinkObjBase},
    {kLinkObjCIN, kLinkObjBase},          {kLinkObjExtFunc, kLinkObjBase},
    {kLinkObjExtLib, kLinkObjBase},       {kLinkObjFilePath, kLinkObjBase},
    {kLinkObjOMExtRes, kLinkObjBase},     {kLinkObjActiveXTLib, kLinkObjOMExtRes},
    {kLinkObjDotNetAsm, kLinkObjOMExtRes}, {kLinkObjScriptDLL, kLinkObjBase},
};

uint32_t Parent(uint32_t kind) {
    for (KindRow const& row : kKinds)
        if (row.kind == kind)
            return row.parent;
    return 0;
}

}  // namespace

bool LinkObjKindAccepts(uint32_t kind, uint32_t filter) {
    // 'AXTL' is tried as 'AXTL', 'OXTR' and 'BASE', then 0 ends the loop. A kind without a row
    // accepts only itself.
    for (uint32_t k = kind; k; k = k == kLinkObjBase ? 0 : Parent(k))
        if (k == filter)
            return true;
    return false;
}
