// The tag listeners: whoever keeps I/O names of a target and must hear when
// that target's connection state changes. Told under the tag-list lock.
#pragma once

#include <cstdint>

using TagTargetListener = void (*)(void* user, unsigned char const* url, int32_t state);

// 0; a listener with the same user data is added once. 2 without memory.
int32_t RegisterTagTargetListener(TagTargetListener listener, void* user);
// Removes the listener with the user data, when registered.
void UnRegisterTagTargetListener(TagTargetListener listener, void* user);
// Tells every listener, in the order registered, the target's URL (a Pascal
// string) and its state (0 disconnected).
void NotifyTagTargetState(unsigned char const* url, int32_t state);
