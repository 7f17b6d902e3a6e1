// Configuration keys named by token number. The key names are the strings
// of list 11400 of the application resource file, which the layer that
// opens that file reads; it installs the lookup at start-up. Without it no
// application resource file is open and every token names the empty key,
// which no setting has.
#pragma once

#include <cstdint>

#include "manager/text/ZbString.h"

// Writes the key name of the token (a Pascal string) into key, 256 bytes;
// nonzero when the list has no such string.
using CfgTokenKeyProc = int32_t (*)(int32_t token, PStr key);
void SetCfgTokenKeyProc(CfgTokenKeyProc proc);

// The key name of the token: the list's string, "token%ld" with the number
// when the list lacks it, or empty without the file. The buffer is the
// calling thread's own and is overwritten by its next call.
ConstPStr CfgToken(int32_t token);
