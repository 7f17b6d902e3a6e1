// Exported entries of dialogs, auto-save and advice, which have no work on
// a target without a display; each answers its constant.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

struct Path_t;

extern "C" {

MgErr DlgSetKbdFocus(void* dialog, int32_t item);        // 0
MgErr DumpDialogsToDirectory(Path_t** folder);            // 0
MgErr RecompileDialogs(void);                             // 53
MgErr SaveDialogAsVIExternal(void* dialog, Path_t** path);  // 53
MgErr InitAutoSaveHandler(void);                          // 53
MgErr JustInTimeAdvice(int32_t topic, uint32_t version, int32_t flag);  // 0

}  // extern "C"
