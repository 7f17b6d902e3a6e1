// A reservation of dynamic flag bits of link objects for the lifetime of the
// object, e.g. to mark the objects of one walk.
#pragma once

#include <cstdint>

class LinkObjDynFlags {
public:
    // Kinds of the (count, kind) constructor.
    enum : int32_t { kTransient = 0, kPersistent = 1 };

    // count low mask bits, persistent for kind 1, transient for kind 0,
    // neither for other kinds.
    LinkObjDynFlags(int32_t count, int32_t kind);
    LinkObjDynFlags(int32_t count, uint64_t persistentMask, uint64_t transientMask);
    // Frees the bits, which clears them in every link object.
    ~LinkObjDynFlags();
    LinkObjDynFlags(LinkObjDynFlags const&) = delete;
    LinkObjDynFlags& operator=(LinkObjDynFlags const&) = delete;

    // For bits allocated as one run, the n-th bit of the run.
    uint64_t Bit(int32_t n) const;
    uint64_t Bits() const { return m_set; }

private:
    void Reserve(int32_t count, uint64_t persistentMask, uint64_t transientMask);

    uint64_t m_set = 0;
};
