// A one-dimensional array of long strings the test owns.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/text/StringSupport.h"
#include "manager/text/ZBSubString.h"
#include "support/LStrTestSupport.h"

// An array of long strings the test owns.
struct StrArray {
    // Null until a size is set. Tests also pass &h to a getter, and the destructor then acts on
    // the handle stored there.
    LStrArrayHandle h = nullptr;
    explicit StrArray(std::vector<std::string> const& items = {}) {
        if (items.empty())
            return;
        EXPECT_EQ(LStrArraySetSize(&h, static_cast<int32_t>(items.size())), mgNoErr);
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(LStrHandleSetFromBuf(&(*h)->elt[i], items[i].data(), static_cast<int32_t>(items[i].size())),
                      mgNoErr);
    }
    ~StrArray() { LStrArraySetSize(&h, 0); }
    std::vector<std::string> Items() const {
        std::vector<std::string> out;
        // A null handle yields an empty vector, so a list that was not filled compares equal to
        // one without entries.
        for (int32_t i = 0; h && i < (*h)->dimSize; ++i)
            out.push_back(LStrText((*h)->elt[i]));
        return out;
    }
};
