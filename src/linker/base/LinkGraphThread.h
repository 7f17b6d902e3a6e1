// The link graph belongs to the start-up (user-interface) thread: it takes no
// lock, so debug builds end the program when another thread enters it.
#pragma once

// True on the registered start-up thread.
bool LinkGraphOnItsThread();
// Reports at level 4 that the link graph was entered off its thread.
void LinkGraphOffThread();

inline void AssertLinkGraphThread() {
#ifndef NDEBUG
    if (!LinkGraphOnItsThread())
        LinkGraphOffThread();
#endif
}
