// The access-checked digest entry of external code: the digest is given only
// to a caller that presents the access text.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// The text a caller of GetMD5Digest presents to be given the digest of its
// own text: into *var. It is the setting "MD5DigestAccess" when that is given,
// else the built-in text. Never to be logged.
MgErr MD5GetAccessText(LStrHandle* var);

extern "C" {

// With the access text in accessAndResult: accessAndResult becomes the
// 16-byte digest of text. With any other text, text is first replaced by a new
// random identifier of 16 bytes. 1 for a missing or unusable handle.
int32_t GetMD5Digest(LStrHandle text, LStrHandle accessAndResult);

}  // extern "C"
