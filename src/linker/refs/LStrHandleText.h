// Texts and GUIDs stored into the long-string members of saved link records.
#pragma once

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "platform/VRQText.h"

struct _TDGUID;

// Replaces var with a new handle holding the text's bytes and count; 2 with
// var null when it cannot be allocated.
MgErr TextToLStrHandle(ql::vrq::NarrowString const& text, LStrHandle& var);
// The GUID's text form in var, allocated or resized.
MgErr VrqGuidToLStrHandle(_TDGUID const& guid, LStrHandle& var);
// Parses a GUID text held by the handle into guid; false, guid unchanged,
// when the handle is null or the text is not a GUID.
bool LStrHandleToVrqGuid(LStrHandle text, _TDGUID* guid);
