// The error-code texts of the process: a general cache loaded from every
// error-code file on first use (or given by a development host) and a cache
// of the engine's own file, both under the error-file lock.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZbString.h"

struct Int32Array {
    int32_t dimSize;
    int32_t elt[1];
};
typedef Int32Array** Int32ArrayHandle;

// The general cache's load state: nothing, the engine's own file, all.
inline constexpr int32_t kErrorsNotLoaded = 0;
inline constexpr int32_t kErrorsEngineOnly = 1;
inline constexpr int32_t kErrorsAllLoaded = 2;

int32_t ErrorCacheState();

// The lookup behind GGetOneErrorCode: loads the general cache when needed;
// 1 with the text in *text (its old handle disposed), else 0 and *text as it
// was. 0 for a null text, and nothing is loaded then.
int32_t LookUpErrorCode(MgErr code, LStrHandle* text);

// The text of a code from the engine's own file only: 1 when found. The
// Pascal string (when given) gets it cut to 255 bytes, the handle (when
// given) the text, else it is disposed.
int32_t GetEngineErrorText(int32_t code, PStr text, LStrHandle* handle);

// Texts of a development host: an array of {int32 code, string text},
// flattened big-endian. 0 (the cache is complete from then on), 1 for a null
// handle, 2 without memory, 116 for a record that does not fit its handle.
MgErr SetErrorCodeData(UHandle data);

// Empties both caches; the next lookup loads again.
void ClearErrorCaches();

extern "C" {

// The first code from `first` on, in 1 to 122 and then 1000 to 1508, that has
// no text; 0 when all have.
int32_t GValidateErrorCodes(int32_t first);
// The number of families, also stored in *count; 1 for a null count.
int32_t GGetNumErrorFamilies(int32_t* count);
// The number of codes of the family into *count: 0; 1 for a null argument.
MgErr GGetNumErrorCodesInFamily(LStrHandle* familyName, int32_t* count);
// Element i of each array, up to its own length: the i-th display name and
// its family. 1 when filled (or for a null argument), 0 when no code has a text.
int32_t GGetAllErrorFamilies(LStrArrayHandle* familyNames, LStrArrayHandle* familyDisplayNames);
// Element i of each array, up to its own length: the family's i-th code and
// its text. 1 when filled (or for a null argument), 0 when no code has a text.
int32_t GGetErrorCodes(LStrHandle* familyName, Int32ArrayHandle* ecArray, LStrArrayHandle* errMsgArray);

}  // extern "C"
