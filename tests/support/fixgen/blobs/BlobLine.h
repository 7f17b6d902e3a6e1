/* The line a blob prints: bytes appended up to its size, NUL-terminated. */
#ifndef ZB_FIX_BLOB_LINE_H
#define ZB_FIX_BLOB_LINE_H

#include <stdint.h>

enum { kLineSize = 512 };

typedef struct Line {
    char text[kLineSize];
    int32_t used;
} Line;

static int32_t Length(const char* s) {
    int32_t n = 0;
    while (s[n])
        ++n;
    return n;
}

/* Bytes past the 511th are dropped silently, which leaves text[511] for the NUL. The caller must
   set used to 0 before the first append; an n of 0 or less adds no bytes. */
static void AppendBytes(Line* line, const unsigned char* bytes, int32_t n) {
    for (int32_t i = 0; i < n && line->used < kLineSize - 1; ++i)
        line->text[line->used++] = (char)bytes[i];
    line->text[line->used] = 0;
}

static void Append(Line* line, const char* s) {
    AppendBytes(line, (const unsigned char*)s, Length(s));
}

#endif
