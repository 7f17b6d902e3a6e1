// Entry points of the diagram support that external code may call and that
// do nothing on this target but answer a fixed result.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class ZbVariant;

extern "C" {

MgErr CfgGetPathList(void);           // 53
int32_t ImplementerExists(void);      // 0
MgErr SetInplaceViewer(ZbVariant* v); // 0
MgErr CINCopyWizardTemplate(void);    // 53
MgErr CINGetObjType(void);            // 53
MgErr CINGetWizardData(void);         // 53
MgErr CINSetWizardData(void);         // 53

}  // extern "C"
