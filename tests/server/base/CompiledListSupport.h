// Text lists for the access-list tests: a handle of concatenated Pascal
// strings, freed with the holder, and the compiled list it gives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/text/StringCPStr.h"

class TextList {
public:
    explicit TextList(std::vector<std::string> const& entries) {
        int32_t const count = static_cast<int32_t>(entries.size());
        std::vector<unsigned char> bytes(sizeof count);
        std::memcpy(bytes.data(), &count, sizeof count);
        for (std::string const& e : entries) {
            bytes.push_back(static_cast<unsigned char>(e.size()));
            bytes.insert(bytes.end(), e.begin(), e.end());
        }
        UHandle h = nullptr;
        EXPECT_EQ(DSNewHandleFromPtr(bytes.data(), &h, static_cast<uint32_t>(bytes.size())), mgNoErr);
        m_handle = reinterpret_cast<CPStrHandle>(h);
    }
    ~TextList() { DSDisposeHandle(reinterpret_cast<UHandle>(m_handle)); }
    TextList(TextList const&) = delete;
    TextList& operator=(TextList const&) = delete;
    CPStrHandle get() const { return m_handle; }

private:
    CPStrHandle m_handle = nullptr;
};

// A compiled list, freed at the end through its compiler with no text.
template <class List, MgErr (*Specify)(List*, CPStr**)>
class Compiled {
public:
    explicit Compiled(std::vector<std::string> const& entries) {
        TextList const text(entries);
        EXPECT_EQ(Specify(&m_list, text.get()), mgNoErr);
    }
    ~Compiled() { Specify(&m_list, nullptr); }
    Compiled(Compiled const&) = delete;
    Compiled& operator=(Compiled const&) = delete;
    List get() const { return m_list; }

private:
    List m_list = nullptr;
};
