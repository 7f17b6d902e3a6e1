// Making preferences that a host wrote into the settings and a context's
// configuration take effect: each changed one is written to the
// configuration (its key removed when back at its default) and the VI
// server and the web server are started, stopped or reconfigured where
// their settings changed.
#pragma once

#include <cstdint>
#include <span>

#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

class ContextConfig;
class ZBContext;

// The one step of every preference write-back: the value under the key when
// it differs from the default, else the key removed.
MgErr CommitChangedValue(int32_t type, ConstPStr key, void const* value, bool atDefault);

// Saves the settings and the context's preferences and leaves the live
// lists and paths null, so that values read afterwards get new handles.
void SavePrefs(ContextConfig& config);
// The lists and paths of the tokens not read get their saved handles back.
void KeepUnreadPrefs(std::span<int32_t const> readTokens);
// Commits against the saved copies, which are released afterwards. The
// first error of the configuration, else 0.
MgErr CommitPrefs(ZBContext* context);
