// The four-character codes of library members and of library references.
// The two families share values ('LBFL', 'LBAB'), so they are separate
// types that never compare with each other.
#pragma once

#include <cstdint>

#include "manager/report/FourCharCode.h"

// Classes of the items of a library's member tree.
enum class LibItemType : uint32_t {
    kItem = FourCharCode("LBIT"),
    kFolder = FourCharCode("LBFL"),
    kPropertyFolder = FourCharCode("XIPF"),
    kNonFile = FourCharCode("LBNF"),
    kDoc = FourCharCode("LBDC"),
    kFile = FourCharCode("LBFI"),
    kSubLib = FourCharCode("LBLB"),
    kAbstractVI = FourCharCode("LBAB"),
    kVI = FourCharCode("LBVI"),
    kPropertyVI = FourCharCode("XIPr"),
};

// Type codes of the link references a library takes part in.
enum LibRefType : uint32_t {
    kLibRefAny = FourCharCode("LBRF"),
    kLibRefToFile = FourCharCode("LBFL"),
    kLibRefToAbstractVI = FourCharCode("LBAB"),
    kLibRefToVI = FourCharCode("LBVI"),
    kLibRefToSubLib = FourCharCode("LBSB"),
    kLibRefVIToLib = FourCharCode("VILB"),
    kLibRefSubToLib = FourCharCode("SBLB"),
    kLibRefProject = FourCharCode("PRJR"),
};
