// The engine's languages: the code of a language number, and the language
// folders installed in the resource folder (each holds "zbapp.rsc" and
// "vidialogs.rsc"; its name is the language's name and code).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZbString.h"

struct Path_t;

enum : MgErr { kNoLanguagesErr = 118 };

void GetLanguageCode(int32_t language, PStr code);
bool HasLanguageResources(Path_t** folder);
// Both lists are emptied, then filled in listing order, unique without case.
MgErr ListInstalledLanguages(CPStrHandle codes, CPStrHandle names);

extern "C" MgErr GetInstalledLanguages(LStrArrayHandle codes, LStrArrayHandle names);
