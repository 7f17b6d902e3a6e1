// A VI called from the user-interface execution system as if the event loop
// were at its root: the loop's nesting and tracking levels and the load
// under way are put aside for the call, the proxy-root-loop count raised,
// and all of it restored after. With loadOnly, only the load state.
#pragma once

#include <cstdint>

class LoadState;

class ProxyRootLoop {
public:
    explicit ProxyRootLoop(bool loadOnly);
    ~ProxyRootLoop();
    ProxyRootLoop(ProxyRootLoop const&) = delete;
    ProxyRootLoop& operator=(ProxyRootLoop const&) = delete;

private:
    bool m_loop;
    int32_t m_nesting = 0;
    int32_t m_track = 0;
    LoadState* m_load;
};
