// An error that reached an unwired error output: handed to automatic error
// handling on the user-interface thread, or left to the VI.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

// 714: 0 when internal message 42 was posted (code, element, cluster, word,
// text of string 1 of the list or null; the text is the handler's), 1 when
// automatic error handling does not take the error.
MgErr ErrorOutOccurred(DSHeader* ds, QElement* element, ErrorIOClust* cluster, int32_t code, int32_t listId,
                       intptr_t word);
