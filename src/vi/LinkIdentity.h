// The identity of a thing of the link graph: its qualified name (a list of
// segments, outermost qualifier first), the application context it belongs
// to, the file where it lives and whether that file is a member of a
// VI-library archive.
//
// A LinkIdentity is one pointer to a shared, interned and reference-counted
// instance: identities of the same names (exactly), context and path share
// one instance, so copying and comparing them is cheap. A null instance is
// the empty identity, whose accessors answer null, zero or the empty list.
//
// Identities may be created, copied and released on any thread: the counts
// are atomic and the instance table is guarded by a mutex.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/GenericList.h"
#include "manager/text/StringCPStr.h"

class DebugStream;
class ZBContext;
class ZBDataReader;
class ZBDataWriter;
struct Path_t;

class LinkIdentity {
public:
    class LIInstance;

    // Archive states: what the path names.
    static constexpr int32_t kArchiveMember = 0;   // a member of a VI-library archive
    static constexpr int32_t kNotArchiveMember = 1;
    static constexpr int32_t kArchiveUnknown = 2;  // not determined yet
    // Buckets of the instance table; every hash lies below.
    static constexpr int32_t kHashBuckets = 751;

    // The empty identity.
    LinkIdentity() = default;
    // Names, context (not counted, may be null), path (copied, may be null)
    // and archive state. A name list that cannot be copied leaves the
    // identity empty; an instance that cannot be built throws ZBExcept.
    LinkIdentity(CPStrList const& names, ZBContext* context, Path_t** path, int32_t archiveState);
    // One segment: the Pascal string, or one empty segment for null.
    LinkIdentity(unsigned char const* name, ZBContext* context, Path_t** path, int32_t archiveState);
    // One segment: the last component of the path, or one empty segment
    // when the path is null or has no components.
    LinkIdentity(Path_t** path, ZBContext* context, int32_t archiveState);
    LinkIdentity(LinkIdentity const& other);
    LinkIdentity& operator=(LinkIdentity const& other);
    LinkIdentity(LinkIdentity&& other) noexcept : m_instance(other.m_instance) { other.m_instance = nullptr; }
    LinkIdentity& operator=(LinkIdentity&& other) noexcept;
    // The other identity's context, path and archive state with new names;
    // empty when the other is empty.
    LinkIdentity(LinkIdentity const& other, CPStrList const& names);
    // The same names, path and archive state in another context.
    LinkIdentity(LinkIdentity const& other, ZBContext* context);
    // The same names and context with another path and archive state.
    LinkIdentity(LinkIdentity const& other, Path_t** path, int32_t archiveState);
    // Reads a flattened identity in the reader's layout. relativeTo (may be
    // null) is the base of a relative path; context null takes the base's.
    // err (may be null) receives 0 or the error; without err a failure is
    // reported. The identity stays empty on failure.
    LinkIdentity(MgErr* err, ZBDataReader* reader, LinkIdentity const* relativeTo, ZBContext* context);
    ~LinkIdentity();

    bool IsEmpty() const { return m_instance == nullptr; }

    // The segments; the shared empty list for an empty identity.
    CPStrList const& GetName() const;
    // The segments joined by ':' (owned by the instance); null when empty.
    LStr const* GetQualifiedName() const;
    // The joined text as a Pascal string, its last 254 characters when
    // longer, NUL-terminated; null when empty.
    unsigned char const* GetQualifiedPName() const;
    // The last segment; null when empty.
    unsigned char const* GetSimpleName() const;
    ZBContext* GetContext() const;
    // The instance's path (not a copy); null without one.
    Path_t** GetPath() const;
    // The bucket index 0..750 of the last segment; 0 when empty.
    int32_t GetHash() const;
    // True when the path names a member of a VI-library archive, asking the
    // file system once for an absolute path whose state is not known.
    bool IsArchiveMember() const;
    // True without a path or for a path without components.
    bool IsPathEmpty() const;

    // Changes: each makes (or finds) another instance. 0; 1 for an empty
    // identity; 2 when no instance could be had.
    MgErr SetName(CPStrList const& names);
    MgErr SetContext(ZBContext* context);
    // rename 1 also replaces the last segment by the path's last component.
    MgErr SetPath(Path_t** path, int32_t rename, int32_t archiveState);
    // Removes n segments from the front (fromFront nonzero) or the back; 1
    // with a report when n or fewer segments are there.
    MgErr RemoveNameSegments(int32_t n, int32_t fromFront);

    // Three-way orders; -1 when either side is empty (see operator<).
    // Names and case-insensitive segments, then count, then context.
    int32_t Compare(LinkIdentity const& other) const;
    // Last segment, then context.
    int32_t CompareSimpleName(LinkIdentity const& other) const;
    // Last segment, context, then path.
    int32_t CompareSimpleNameAndPath(LinkIdentity const& other) const;
    // Names, context, then path (names and paths ignoring case).
    int32_t CompareWithPath(LinkIdentity const& other) const;
    // CompareWithPath 0 and the segments spelled alike, case included.
    bool IsSameSpelling(LinkIdentity const& other) const;
    // Last segment (ignoring case) and path equal, context left out.
    bool MatchSimpleNameAndPath(LinkIdentity const& other) const;
    // Both non-empty, other contexts, and MatchSimpleNameAndPath.
    bool IsSameFileInOtherContext(LinkIdentity const& other) const;

    // Writes the identity, its path relative to base (may be null) or as a
    // pseudo path. 2 when the path cannot be encoded; else the writer's error.
    MgErr Flatten(ZBDataWriter* writer, LinkIdentity const* base) const;

    // A new pointer block (the caller's, freed with DSDisposePtr): an int32
    // length, then the segments joined by ':'; null when memory is short.
    static UPtr GetQualifiedNameHandle(CPStrList const& names);
    // The shared empty link identity (one empty segment, no context, no
    // path), made on first call; released by UnInit.
    static LinkIdentity const& GetEmptyLinkIdentity();
    // After the last link object is gone: reports every instance still held,
    // then releases the empty link identity.
    static void UnInit();

    // The shared instance; identities of one instance are one identity.
    LIInstance const* Instance() const { return m_instance; }

private:
    void Init(CPStrList const& names, ZBContext* context, Path_t** path, int32_t archiveState);
    MgErr Rebuild(CPStrList const& names, ZBContext* context, Path_t** path, int32_t archiveState);

    LIInstance* m_instance = nullptr;

    static LinkIdentity* m_emptyLinkIdentPtr;
};

// Names and context equal (segments ignoring case), path not compared;
// false when either side is empty, so an empty identity equals nothing.
bool operator==(LinkIdentity const& a, LinkIdentity const& b);
inline bool operator!=(LinkIdentity const& a, LinkIdentity const& b) {
    return !(a == b);
}
// A strict weak order for ordered containers: Compare below 0, with empty
// identities before all others and equivalent among themselves.
bool operator<(LinkIdentity const& a, LinkIdentity const& b);

// "[LinkIdentity \"name\" [ context]".
DebugStream& operator<<(DebugStream& s, LinkIdentity const& id);
DebugStream& operator<<(DebugStream&& s, LinkIdentity const& id);

// Callbacks of sorted lists of identities (GenericList<LinkIdentity const*>;
// a and b point at elements): -1 when the contexts differ, else Compare.
extern "C" int32_t IdentCompareNameForSearchEx(void const* a, void const* b, void* userData);
// -1 when the contexts differ, else the file names of the two paths compared
// ignoring case without their last four characters (the extension).
extern "C" int32_t IdentCompareNameForCtlSearchEx(void const* a, void const* b, void* userData);

// The index of the identity in a list sorted by the callback, or the
// complement of its insertion point.
int32_t IdentSearchByName(GenericList<LinkIdentity const*> const& list, LinkIdentity const& id);
int32_t IdentSearchByFileName(GenericList<LinkIdentity const*> const& list, LinkIdentity const& id);
