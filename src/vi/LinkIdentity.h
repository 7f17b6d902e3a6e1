// The identity of a thing of the link graph, as far as the layers built so
// far use it: the name, the application context it belongs to and, when it
// lives in a file, the path.
#pragma once

#include "manager/memory/MemoryManager.h"
#include "manager/text/StringCPStr.h"

class ZBContext;
struct Path_t;

class LinkIdentity {
public:
    // Keeps a copy of the name and of the path (none for null); the context
    // is not counted.
    LinkIdentity(unsigned char const* name, ZBContext* context, Path_t** path);
    ~LinkIdentity();
    LinkIdentity(LinkIdentity const&) = delete;
    LinkIdentity& operator=(LinkIdentity const&) = delete;

    unsigned char const* GetSimpleName() const { return m_name; }
    ZBContext* GetContext() const { return m_context; }
    Path_t** GetPath() const { return m_path; }
    // The same name, context and path (both without a path, or equal ones).
    bool Matches(unsigned char const* name, ZBContext const* context, Path_t** path) const;

    // A new pointer block (the caller's, freed with DSDisposePtr): an int32
    // length, then the segments joined by ':'; null when memory is short.
    static UPtr GetQualifiedNameHandle(CPStrList const& names);

private:
    unsigned char m_name[256] = {};
    ZBContext* m_context;
    Path_t** m_path = nullptr;
};
