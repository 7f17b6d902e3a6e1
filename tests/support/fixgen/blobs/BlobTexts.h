/* Texts and paths as the engine hands them to a blob, and the calls that
   make and free them. */
#ifndef ZB_FIX_BLOB_TEXTS_H
#define ZB_FIX_BLOB_TEXTS_H

#include <stdint.h>

typedef struct Text {
    int32_t cnt;
    unsigned char str[1];
} Text;
typedef Text** TextHandle;

typedef void* PathHandle;

typedef int32_t (*DisposeProc)(void* h);
typedef int32_t (*TextToPathProc)(const char* text, int32_t length, PathHandle* var);

#endif
