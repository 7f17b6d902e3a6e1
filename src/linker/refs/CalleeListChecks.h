// Checks of the VI-to-VI references when they are patched and unpatched.
#pragma once

class LinkRef;

// Whether another non-static VI-to-VI reference of the same calling VI
// refers to the same callee; false (reported) for a reference that is not
// a non-static VI-to-VI one.
bool AreOtherLinksThatUseCalleesList(LinkRef* ref);
// Whether the calling VI is on the callee VI's list of callers.
bool IsCallerOnCalleesCallerList(LinkRef* ref);
