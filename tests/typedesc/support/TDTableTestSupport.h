// Reading the entries of the built-in type table in the tests: the entry's
// descriptor, its elements, its name and its typedef path as texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "typedesc/builtin/TDTable.h"
#include "typedesc/container/TDClusterHandles.h"

inline std::string Text(ConstPStr p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

inline TDImp const* Imp(int32_t entry) {
    return GetBuiltInTD(entry).GetTDImpPtr().get();
}

inline TDRMultiContainer Elements(int32_t entry) {
    return TDRMultiContainer(GetBuiltInTD(entry).GetTDImpPtr(), 1);
}

inline std::vector<std::string> TypedefPath(int32_t entry) {
    std::vector<std::string> path;
    CPStrList const& names = GetBuiltInTD(entry).GetTypedefAttribute().GetQualifiedName();
    for (int i = 0; i < names.Count(); ++i)
        path.push_back(Text(names.Get(i)));
    return path;
}
