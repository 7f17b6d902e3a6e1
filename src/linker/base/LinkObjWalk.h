// Runs operations that call themselves on the neighbours of their object
// (the broadcasts of a removal group, the purge test) without growing the
// stack as deep as the graph. An operation hands each call on a neighbour to
// Run instead of making it: outside a walk Run starts one and makes the call
// at once; inside a walk the call is kept and made when the running call has
// returned, before the rest of the walk. The calls are thus made in the
// order the recursion would make them, as long as a call uses nothing of
// the calls it hands on but whether the walk goes on.
#pragma once

#include <vector>

template <typename Call>
class LinkObjWalk {
public:
    // Inside a walk: keeps the call and answers true. Outside: runs the
    // walk of the call and of every call handed on, and answers false as
    // soon as one of them answers false (the rest are dropped).
    bool Run(Call const& call) {
        if (m_active) {
            m_handedOn.push_back(call);
            return true;
        }
        Active active(*this);
        std::vector<Call> pending{call};
        while (!pending.empty()) {
            Call const next = pending.back();
            pending.pop_back();
            if (!next())
                return false;
            // The first call handed on comes first.
            pending.insert(pending.end(), m_handedOn.rbegin(), m_handedOn.rend());
            m_handedOn.clear();
        }
        return true;
    }

private:
    // Marks the walk running and, on every way out, ended.
    struct Active {
        explicit Active(LinkObjWalk& walk) : m_walk(walk) { m_walk.m_active = true; }
        ~Active() {
            m_walk.m_active = false;
            m_walk.m_handedOn.clear();
        }
        LinkObjWalk& m_walk;
    };

    bool m_active = false;
    std::vector<Call> m_handedOn;
};
