// Which object classes this target hides from the object managers: the
// classes of plug-in containers.
#pragma once

#include "typedesc/refnum/TDOMIdHandles.h"

// Hides the plug-in container class (71) whatever its class name.
extern bool gPluginDDOHack;

// True for an id of kind 8 of class 70, or of class 71 when the switch is
// on or its class name is "PlugInDDODummyContainer" (in any case).
bool ZBClassIsRestricted(TDROMId const& id);
