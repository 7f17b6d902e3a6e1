// The last files served: for the name a request leads to, the file within
// the root that it was found to be, so that serving it again takes one look
// at the file instead of the walk through the links. An entry stands while
// the file at the name is the same file with the same size and dates.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

struct Path_t;

inline constexpr int32_t kWebFileCacheEntries = 32;

struct WebCachedFile {
    Path_t** real = nullptr;  // the cache's: valid until the next store or clear
    int64_t size = 0;
    int64_t modSecs = 0;  // seconds since 1904
};

// True with the entry when the name (a file-system name) still leads to the
// file cached for it.
bool WebFileCacheLookUp(char const* name, WebCachedFile* out);
// Keeps real, the regular file within the root that the name leads to, and
// gives its entry; the oldest entry goes when the cache is full.
MgErr WebFileCacheStore(char const* name, Path_t** real, WebCachedFile* out);
void WebFileCacheClear();
