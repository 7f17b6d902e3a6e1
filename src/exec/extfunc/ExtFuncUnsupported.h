// Entry points of external code that this engine does not support: each
// stores 53 in its error argument and answers it.
#pragma once

#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringSupport.h"

extern "C" {

MgErr ZBCloseLibRefs(MgErr* error);
MgErr ZBOpenLibRefs(MgErr* error);
MgErr ZBLaunchExample(Path_t** example, MgErr* error);
MgErr ZBGetSoftwareName(LStrHandle name, MgErr* error);
MgErr ZBGetExamplesPath(Path_t** path, MgErr* error);
MgErr ZBGetExampleDescription(Path_t** example, LStrHandle description, MgErr* error);
MgErr ZBGetInstalledDevices(LStrArrayHandle* devices, MgErr* error);

}  // extern "C"
