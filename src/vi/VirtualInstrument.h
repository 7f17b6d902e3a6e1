// The VI object, as far as the layers built so far use it: a VI in memory
// of a context, named by its identity (its name and, when it came from a
// file, its path).
#pragma once

#include <cstdint>

class ZBContext;
struct Path_t;

class VirtualInstrument {
public:
    // Keeps a copy of the path (none for null).
    VirtualInstrument(unsigned char const* name, ZBContext* context, Path_t** path);
    ~VirtualInstrument();
    VirtualInstrument(VirtualInstrument const&) = delete;
    VirtualInstrument& operator=(VirtualInstrument const&) = delete;

    unsigned char const* Name() const { return m_name; }
    ZBContext* Context() const { return m_context; }
    Path_t** Path() const { return m_path; }
    // The same name, context and path (both without a path, or equal ones).
    bool HasIdentity(unsigned char const* name, ZBContext const* context, Path_t** path) const;

private:
    unsigned char m_name[256] = {};
    ZBContext* m_context;
    Path_t** m_path = nullptr;
};
