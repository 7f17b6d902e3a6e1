// The error text an interface function gives its caller: the server's
// message of the operation (a Pascal string), else the error code's own
// text, written as a NUL-terminated text.
#pragma once

#include "manager/report/MgErr.h"

inline constexpr int kCIntMessageSize = 256;

// Nothing for a result of 0 or a null errText.
void CIntFinishMessage(MgErr result, unsigned char* message, unsigned char* errText);
