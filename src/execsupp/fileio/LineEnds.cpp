/*
 * Rewrites the buffer in one pass, with the write index never ahead of the read index.
 */
#include "execsupp/fileio/LineEnds.h"

int32_t ConvertLineEnds(uint8_t* bytes, int32_t count) {
    int32_t out = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t const c = bytes[i];
        if (c != '\r' && c != '\n') {
            bytes[out++] = c;
            continue;
        }
        bytes[out++] = '\n';
        // Only the opposite character completes a pair: CR LF gives one LF, LF LF stays two.
        uint8_t const pair = c == '\r' ? '\n' : '\r';
        if (i + 1 < count && bytes[i + 1] == pair)
            ++i;
    }
    return out;
}
