// Re-announcing good and bad states after a reference changes its refee:
// the objects whose state their referrers must hear again are collected in
// a redo set and told once the change is made.
#pragma once

#include <set>

#include "manager/report/MgErr.h"

class LinkObj;
class LinkRef;

// When the refer lets the reference add them: the refer's bad sub-objects
// and, when bad, the refer itself.
MgErr AddSubObjsToNeedToRedoSet(LinkObj* refer, LinkRef* ref, std::set<LinkObj*>* redo);
// Re-announces the former refee (when bad) and what is bad below it with
// ref carrying the good news, so that the refer forgets that path; those
// objects go into the redo set to be re-announced after the change.
MgErr RedoTellRefersForFormerRefee(LinkObj* former, LinkRef* ref, std::set<LinkObj*>* redo);
// Re-announces obj (when bad; null allowed), what is bad below it and
// every bad object of the set to their referrers; the first error.
MgErr RedoTellRefersThatIAmBadForSet(LinkObj* obj, std::set<LinkObj*> const& redo);
