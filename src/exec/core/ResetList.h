// The list of data spaces whose reset is under way, as the kernel sees it.
#pragma once

#include <cstdint>

// gResetInProgress: the list is not empty.
bool ResetInProgress();
// Works through the list; 1 when it is empty afterwards. No reset fills
// the list yet, so it is always empty.
int32_t ProcessResetList();
