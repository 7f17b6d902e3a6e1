/*
 * Fills callback slots whose primitives have no working implementation, so that a call gets a
 * defined answer. The table points nearly all of them at the shared ReturnNotSupported, while the
 * menu reference query succeeds with a reference of 0.
 */
#include "execsupp/fileio/FixedAnswers.h"

#include "exec/sched/GenCallbacks.h"
#include "manager/app/GenCallbackSlots.h"

extern "C" MgErr RTMGetCurVIsMenu(uint32_t* menuRef) {
    // A null pointer is accepted and the call still succeeds.
    if (menuRef)
        *menuRef = 0;
    return mgNoErr;
}

MgErr InstallFixedAnswerSlots() {
    static uintptr_t const kNotSupported = reinterpret_cast<uintptr_t>(&ReturnNotSupported);
    // Each row pairs a slot number with a name and an address. The count passed below is computed
    // from the table, so a new row needs no other change.
    static const GenCallbackSlot kSlots[] = {
        {633, "RTMGetMenuSelection", kNotSupported},   {634, "RTMEnableMenuTracking", kNotSupported},
        {635, "RTMInsertMenuItem", kNotSupported},     {636, "RTMDeleteMenuItem", kNotSupported},
        {637, "RTMGetMenuItemInfo", kNotSupported},    {638, "RTMSetMenuItemInfo", kNotSupported},
        {639, "RTMGetMenuShortcutInfo", kNotSupported}, {640, "RTMAddMenuSelOccur", kNotSupported},
        ZB_GEN_SLOT(826, RTMGetCurVIsMenu),
        {832, "VOQFileWrite", kNotSupported},          {833, "VOQFileRead", kNotSupported},
        {834, "VOQFileOpen", kNotSupported},           {835, "VOQFileClose", kNotSupported},
        {839, "VOQFileSetProperties", kNotSupported},  {840, "VOQFileGetProperties", kNotSupported},
        {841, "VOQFileListContents", kNotSupported},   {842, "VOQFileFlush", kNotSupported},
        {855, "VOQFileDefragment", kNotSupported},
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
