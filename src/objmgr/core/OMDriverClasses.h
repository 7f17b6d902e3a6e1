// What instrument I/O reads of a driver's object-manager class: its name
// and the path of its driver library.
#pragma once

#include "manager/path/PathManager.h"
#include "manager/text/ZbString.h"
#include "typedesc/refnum/TDOMIdHandles.h"

class OMClass;

// The class of the id among the managers' classes; null without one.
OMClass* OMFindClassForId(TDROMId const& id);
// The class's name (its third name); null without one.
ConstPStr OMClassName(OMClass const* cls);
// The driver library's path of an instrument-driver class; null for any
// other class or without a path.
Path_t** OMClassDriverPath(OMClass const* cls);
