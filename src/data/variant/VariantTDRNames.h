// The qualified-name texts of the type-data interface for variants: the
// linker joins the segments of a typedef's name and splits a text at ':',
// through procs it installs at start-up.
#pragma once

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

struct VariantTDRNameProcs {
    // A new pointer block: an int32 length, then the segments joined by ':';
    // null when memory is short.
    UPtr (*qualifiedNameHandle)(CPStrList const& names) = nullptr;
    // Appends the segments of the ':'-delimited text to the list.
    MgErr (*delimitedNameToList)(LStr const* text, CPStrList* list) = nullptr;
};

void InstallVariantTDRNameProcs(VariantTDRNameProcs const& procs);

// Null until the linker installs its proc.
UPtr VariantTDRQualifiedNameHandle(CPStrList const& names);
// 53 until the linker installs its proc.
MgErr VariantTDRSplitQualifiedName(LStr const* text, CPStrList* list);
