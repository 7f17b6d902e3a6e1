// The kinds this engine reads from VI files and drops: the file paths held
// by a VI ('VIXF'), by a heap object ('HOXF') or by an extension node
// ('XNFP'), and a VI's local-configuration items ('EiVr'). Each reads its
// record completely, so that the next record is read from the right place,
// and makes no reference.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class LinkObj;
class LoadState;
class ZBDataReader;

MgErr VIToFilePathLinkRef_UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
MgErr HeapToFilePathLinkRef_UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
MgErr EIOLinkRefCommon_UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);

// A VI has no local-configuration references here: 0.
extern "C" int32_t EIOGetLocalConfigLinkRefCount();
