/* What a script server exports: the entry points the script node calls and
 * the size of the error-text buffer it may fill. Shared with servers written
 * in C. An instance is a pointer-sized word of the server's. */
#ifndef ZB_DIAGRAM_NODES_SCRIPT_SERVER_ABI_H
#define ZB_DIAGRAM_NODES_SCRIPT_SERVER_ABI_H

#include <stdint.h>

#define ZB_SCRIPT_ERROR_TEXT_SIZE 1024
/* What the script calls, the data calls and the execution answer on success. */
#define ZB_SCRIPT_SUCCESS 1

#ifdef __cplusplus
extern "C" {
#endif

typedef uintptr_t (*ZbsnInitNewProc)(int32_t arg);
typedef void (*ZbsnInstanceProc)(uintptr_t instance); /* cleanup, begin and end of an execution */
typedef int32_t (*ZbsnSetScriptProc)(uintptr_t instance, void* script);
typedef int32_t (*ZbsnExecuteProc)(uintptr_t instance, int32_t* word1, int32_t* word2, char* errorText);
typedef int32_t (*ZbsnDataProc)(uintptr_t instance, void* datum, int32_t id, uint8_t* flatType);
typedef int32_t (*ZbsnDataExProc)(uintptr_t instance, void* datum, int32_t id, uint8_t* flatType, char* errorText);
typedef void (*ZbsnSupportTypesProc)(int32_t* a, int32_t* b, int32_t* c);

#ifdef __cplusplus
}
#endif

#endif
