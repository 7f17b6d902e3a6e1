// Long strings for the string-node tests, disposed after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "support/MemoryTestSupport.h"

// Handles from Str or Own belong to the fixture, so a test must not dispose them or register one
// twice.
class StringNodeTest : public MemoryTest {
protected:
    void TearDown() override {
        for (UHandle h : m_owned)
            DSDisposeHandle(h);
        m_owned.clear();
        MemoryTest::TearDown();
    }
    // A new handle holding s, disposed after the test.
    LStrHandle Str(std::string const& s) {
        // A long string is an int32_t count followed by its bytes, with no closing zero: "ab"
        // takes six bytes.
        auto h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t) + s.size())));
        (*h)->cnt = static_cast<int32_t>(s.size());
        if (!s.empty())
            std::memcpy((*h)->str, s.data(), s.size());
        return Own(h);
    }
    template <class H>
    H Own(H h) {
        // Null passes through unregistered, so a call's result can be wrapped without a check.
        if (h)
            m_owned.push_back(reinterpret_cast<UHandle>(h));
        return h;
    }
    static std::string Text(LStrHandle h) {
        return h && *h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : "";
    }
    // Points into s, so the string must outlive the use of the pointer. A temporary lasts until
    // the end of the full expression, which covers a call's arguments.
    static unsigned char const* Bytes(std::string const& s) { return reinterpret_cast<unsigned char const*>(s.data()); }
    static int32_t Len(std::string const& s) { return static_cast<int32_t>(s.size()); }

    std::vector<UHandle> m_owned;
};
