// What the start and recalculation steps may take as known instead of
// re-propagating a bad object through everything above it: the bad objects
// whose referrers' records are exactly what a re-propagation would leave
// (none of the graph changes counted since then), and the paths on which
// the object of the last start step knew each of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class LinkObj;

class LinkObjReproShortcut {
public:
    // Whether a re-propagation of bad would change no record.
    static bool IsConsistent(LinkObj const* bad);
    // After a re-propagation of bad that started at graph change count
    // `since`, found no loop and saw no change.
    static void NoteRepropagated(LinkObj const* bad, uint64_t since);

    // The start step of obj begins: forgets the paths of an earlier one.
    static void BeginStart(LinkObj const* obj);
    // obj knew bad on this many paths when its start step began.
    static void NoteStartPaths(LinkObj const* obj, LinkObj const* bad, std::size_t paths);
    // The start step of obj is done; what it noted holds until the graph changes.
    static void EndStart(LinkObj const* obj);
    // The paths noted for bad by the last start step of obj; 0 when unknown
    // or outdated. Each answer is given once.
    static std::size_t TakeStartPaths(LinkObj const* obj, LinkObj const* bad);
};
