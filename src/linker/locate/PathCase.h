// The letter-case repair of paths: files saved on a system that ignores case
// load on this one, whose file system does not.
#pragma once

struct Path_t;

// Walks the components; each that does not exist is replaced by the single
// entry of its folder, or member of its VI-library archive, that matches it
// ignoring case (a plain file only when its type is known). When every component exists afterwards, reports the
// match, rewrites the path and answers true; otherwise (no match, two
// matches, a listing error, an unsafe name) the path stays and the answer is
// false.
bool FixPathCase(Path_t** path);
// The same repair as the file locators ask for it.
bool MatchPathCaseInsensitive(Path_t** path);
