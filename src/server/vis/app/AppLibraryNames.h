// Application property 145: the qualified names of every project library
// in memory (link objects of type "LIBR"), sized by a first walk and filled
// by a second.
#pragma once

#include "manager/report/MgErr.h"
#include "manager/text/StringSupport.h"

MgErr GetLibraryNameList(LStrArrayHandle* var);
