// Reading the entries of the built-in type table in the tests: the entry's
// descriptor, its elements, its name, its enum items and its typedef path
// as texts, and the entry numbers of a section of the type data file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "typedesc/builtin/TDNotationReader.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/builtin/TDTableDataText.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/numeric/TDNumericHandles.h"

inline std::string TableText(ConstPStr p) {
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
        path.push_back(TableText(names.Get(i)));
    return path;
}

inline TDImp const* Element(int32_t entry, uint32_t i) {
    return Elements(entry).GetEltTD(i).GetTDImpPtr().get();
}

inline TDImp const* ArrayElement(TDR const& td) {
    return TDRArray(td.GetTDImpPtr(), 1).GetEltTD().GetTDImpPtr().get();
}

inline TDREnum EnumOf(TDR const& td) {
    return TDRNumeric(td.GetTDImpPtr(), 1).GetEnum();
}

inline std::vector<std::string> Items(TDR const& td) {
    std::vector<std::string> items;
    TDREnum const e = EnumOf(td);
    for (int32_t i = 0; i < e.GetNumItems(); ++i)
        items.push_back(TableText(e.GetItem(static_cast<uint32_t>(i))));
    return items;
}

inline std::vector<int32_t> SectionEntries(char const* section) {
    TDNotationSection read;
    TDNotationError error;
    EXPECT_TRUE(ReadTDNotationSection(TDTableDataText(), section, &read, &error)) << error.message;
    std::vector<int32_t> numbers;
    for (TDNotationEntry const& e : read.entries)
        numbers.push_back(e.number);
    return numbers;
}
