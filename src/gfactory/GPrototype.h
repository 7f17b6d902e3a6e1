// Generic prototypes: small copyable handles (GAbility, GStub) over a shared
// implementation (ImplGAbility, ImplGStub, both ImplGPrototype). Copies share
// the implementation and one count record; a shared handle that changes
// takes a private copy first. The counts are plain integers: handles that
// share one implementation are used from one thread at a time.
#pragma once

#include <cstdint>

class ImplGPrototype;

class GPrototype {
public:
    virtual ImplGPrototype* GetRep() const = 0;
    virtual void CloneRepIfNeeded() = 0;
    virtual ~GPrototype() = default;

    explicit operator bool() const { return GetRep() != nullptr; }
    // Null for an empty handle.
    char const* GetName() const;
    char const* GetDisplayName() const;
};

// Name, string list and index of the display name; neither copyable nor
// assignable.
class ImplGPrototype {
public:
    // The string index is kind - firstKind + 1 for a kind of 0 or more,
    // else -1 (no display name).
    ImplGPrototype(int32_t kind, char const* name, int32_t resId, int32_t firstKind);
    virtual ~ImplGPrototype();
    ImplGPrototype(ImplGPrototype const&) = delete;
    ImplGPrototype& operator=(ImplGPrototype const&) = delete;

    // Name, list and index into a freshly made target, whose cache is empty.
    virtual void CloneInto(ImplGPrototype* target) const;

    char const* GetName() const { return m_name; }
    // The entry of the string list, looked up once and kept; the name when
    // it is missing (then never looked up again).
    char const* GetDisplayName() const;
    int32_t GetResId() const { return m_resId; }
    int32_t GetStringIndex() const { return m_index; }

private:
    char const* m_name;
    int32_t m_resId;
    mutable int32_t m_index;
    mutable char* m_displayName = nullptr;
};

// The share mechanics of both handle classes: the rep and the count record
// that every handle owns, also an empty one.
template <class Impl>
class GSharedRep {
public:
    // The number of handles that share this one's rep and count.
    int32_t ShareCount() const { return *m_count; }

protected:
    GSharedRep() : m_count(new int32_t(1)) {}
    GSharedRep(GSharedRep const& other) : m_rep(other.m_rep), m_count(other.m_count) { ++*m_count; }
    ~GSharedRep() { Release(); }

    void Share(GSharedRep const& other) {
        if (m_count == other.m_count)
            return;
        Release();
        m_rep = other.m_rep;
        m_count = other.m_count;
        ++*m_count;
    }
    // Makes rep this handle's alone: the old one stays with its other owners
    // or goes with this, its last.
    void Reset(Impl* rep) {
        if (rep == m_rep)
            return;
        if (--*m_count > 0)
            m_count = new int32_t(0);
        else
            delete m_rep;
        *m_count = 1;
        m_rep = rep;
    }
    // A shared rep is copied into a new one of its kind from make; the
    // handle is left empty when make gives none.
    template <class Make>
    void CopyOnWrite(Make make) {
        if (!m_rep || *m_count == 1)
            return;
        Impl* const fresh = make(m_rep->GetKind());
        if (fresh)
            m_rep->CloneInto(fresh);
        Reset(fresh);
    }

    Impl* m_rep = nullptr;

private:
    void Release() {
        if (--*m_count == 0) {
            delete m_rep;
            delete m_count;
        }
    }
    int32_t* m_count;
};
