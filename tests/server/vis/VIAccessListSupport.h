// A compiled VI access list, for the tests that open VI references.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "server/base/VIAccessList.h"

// A compiled VI access list of the entries, freed with the holder.
class AccessList {
public:
    explicit AccessList(std::vector<std::string> const& entries) {
        int32_t const count = static_cast<int32_t>(entries.size());
        std::vector<unsigned char> bytes(sizeof count);
        std::memcpy(bytes.data(), &count, sizeof count);
        for (std::string const& e : entries) {
            bytes.push_back(static_cast<unsigned char>(e.size()));
            bytes.insert(bytes.end(), e.begin(), e.end());
        }
        UHandle text = nullptr;
        EXPECT_EQ(DSNewHandleFromPtr(bytes.data(), &text, static_cast<uint32_t>(bytes.size())), mgNoErr);
        EXPECT_EQ(ZBSSpecifyVIAccess(&m_list, reinterpret_cast<CPStr**>(text)), mgNoErr);
        DSDisposeHandle(text);
    }
    ~AccessList() { ZBSSpecifyVIAccess(&m_list, nullptr); }
    AccessList(AccessList const&) = delete;
    AccessList& operator=(AccessList const&) = delete;
    UHandle get() const { return reinterpret_cast<UHandle>(m_list); }

private:
    VIAccessList m_list = nullptr;
};
