// Per-thread memory of the class look-ups and parent tests of the class
// managers. Every change of a manager list, a class list, a class's id or a
// parent link moves one process-wide generation, and a remembered answer
// holds only while the generation it was found under is the current one. Answers are
// remembered only for ids that are the very identity objects of classes of
// the manager: those classes keep them alive, so their addresses name them,
// until the next change.
#pragma once

#include <cstdint>

class OMClass;
class OMClassMgr;
class TDOMIdImp;

namespace OMLookupCache {

// The current generation; read before a look-up whose answer is remembered.
uint32_t Generation();
// Moves the generation; called after every change.
void Changed();

// The class remembered for the id in the manager; null when none is.
OMClass* FindClass(OMClassMgr const* mgr, TDOMIdImp const* id);
void RememberClass(OMClassMgr const* mgr, TDOMIdImp const* id, OMClass* cls, uint32_t generation);

// 1 or 0 as remembered for a above b in the manager; -1 when not remembered.
int32_t FindParent(OMClassMgr const* mgr, TDOMIdImp const* a, TDOMIdImp const* b);
void RememberParent(OMClassMgr const* mgr, TDOMIdImp const* a, TDOMIdImp const* b, bool isParent,
                    uint32_t generation);

}  // namespace OMLookupCache
