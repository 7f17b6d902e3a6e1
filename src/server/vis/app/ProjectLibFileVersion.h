// The version a project-library file was saved with, read from the root's
// "ZBVersion" without building the library.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ZBContext;
struct Path_t;

// The text as it stands in the file into *text and its value (hexadecimal,
// a dotted text counting as the first such version) into *version; either
// may be null. 1 when the file cannot be read or has no readable version.
MgErr ReadProjectLibFileVersion(Path_t** path, ZBContext* context, LStrHandle* text, uint32_t* version);
