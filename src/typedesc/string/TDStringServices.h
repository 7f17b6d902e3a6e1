// The data operations of the string family, reached through the
// descriptors' services; 53 while the data operations are not installed.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/text/SubStringRec.h"
#include "typedesc/core/descriptor/TDServices.h"

inline MgErr StrCopyLStr(LStrHandle src, LStrHandle* dst) {
    auto const f = GetTDServices().copyLStr;
    return f ? f(src, dst) : mgNotSupported;
}

inline MgErr StrCopyBndFixString(LStrHandle src, LStrHandle* dst, int32_t sizeWord) {
    auto const f = GetTDServices().copyBndFixString;
    return f ? f(src, dst, sizeWord) : mgNotSupported;
}

inline MgErr StrCopySString(SubStringRec const* src, LStrHandle* dst) {
    auto const f = GetTDServices().copySString;
    return f ? f(src, dst) : mgNotSupported;
}

inline MgErr StrCopySBndFixString(SubStringRec const* src, LStrHandle* dst, int32_t sizeWord) {
    auto const f = GetTDServices().copySBndFixString;
    return f ? f(src, dst, sizeWord) : mgNotSupported;
}

inline MgErr StrCopyPath(Path_t** src, Path_t*** dst) {
    auto const f = GetTDServices().copyPath;
    return f ? f(src, dst) : mgNotSupported;
}
