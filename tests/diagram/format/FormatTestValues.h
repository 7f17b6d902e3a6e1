// Value lists of the format and scan nodes over a type map of built-in types.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "diagram/format/FormatValueList.h"
#include "dotnet/DNTypeDescServices.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "support/FormatTestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/BuiltInTableScope.h"
#include "typedesc/support/FlatTestSupport.h"

// Built-in entries by type.
inline constexpr int32_t kTDInt32 = 3;
inline constexpr int32_t kTDFloat64 = 10;
inline constexpr int32_t kTDComplex128 = 13;
inline constexpr int32_t kTDString = 15;
inline constexpr int32_t kTDBoolean = 16;
inline constexpr int32_t kTDOpenModeEnum = 64;

// An I/O name tag and a substring descriptor.
inline TDR TagTD() { return FromFlat(flat::Desc(0x37, flat::Cat({flat::U32(0xFFFFFFFF), flat::U16(0)}))); }
inline TDR SubStringTD() { return FromFlat(flat::Desc(0x3F, flat::U32(0xFFFFFFFF))); }

class FormatNodeTest : public FormatTest {
public:
    void SetUp() override {
        FormatTest::SetUp();
        TDServices const saved = GetTDServices();
        InstallDotNetTDServices();
        MgErr const err = m_table.Make();
        GetTDServices() = saved;
        ASSERT_EQ(err, mgNoErr);
    }
    void TearDown() override {
        for (LStrHandle h : m_handles)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        m_handles.clear();
        m_map.reset();
        FormatTest::TearDown();
    }

    LStrHandle Str(std::string const& s) {
        LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t) + s.size())));
        (*h)->cnt = static_cast<int32_t>(s.size());
        if (!s.empty())
            std::memcpy((*h)->str, s.data(), s.size());
        m_handles.push_back(h);
        return h;
    }
    static std::string Text(LStrHandle h) {
        return h && *h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : "";
    }

    // Appends a value of built-in entry td at data.
    void Add(int32_t td, void* data) { AddType(GetBuiltInTD(td), data); }
    void AddType(TDR const& td, void* data) {
        if (!m_map)
            m_map = std::make_unique<DSTM>();
        uint32_t index = 0;
        ASSERT_EQ(m_map->AppendEntry(DSTMEntry(td, 0), &index), mgNoErr);
        m_pairs.push_back(FormatValuePair{index, data});
    }
    // The value list: result word and pairs in the host's layout.
    FormatValueList* List() {
        size_t const bytes = offsetof(FormatValueList, first) + sizeof(FormatValuePair) * std::max<size_t>(1, m_pairs.size());
        m_list.assign(bytes / sizeof(uint64_t) + 1, 0);
        auto* list = reinterpret_cast<FormatValueList*>(m_list.data());
        for (size_t i = 0; i < m_pairs.size(); ++i)
            FormatPairs(list)[i] = m_pairs[i];
        return list;
    }
    int32_t Count() const { return static_cast<int32_t>(m_pairs.size()); }
    DSTM const* Map() const { return m_map.get(); }

    BuiltInTableScope m_table;
    std::vector<LStrHandle> m_handles;
    std::unique_ptr<DSTM> m_map;
    std::vector<FormatValuePair> m_pairs;
    std::vector<uint64_t> m_list;
};
