// Folder trees in the test's host root, and the text of engine paths and
// string arrays.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileIOTestSupport.h"
#include "manager/text/StringLStr.h"
#include "manager/text/StringSupport.h"
#include "support/LStrTestSupport.h"
#include "support/PathTestSupport.h"

// The names of an array; empty for null.
inline std::vector<std::string> ArrayTexts(LStrArrayHandle a) {
    std::vector<std::string> out;
    for (int32_t i = 0; a && *a && i < (*a)->dimSize; ++i) {
        LStrHandle const s = (*a)->elt[i];
        out.emplace_back(s ? std::string(reinterpret_cast<char const*>((*s)->str), static_cast<size_t>((*s)->cnt))
                           : std::string());
    }
    return out;
}

// An array of the names, freed with the object.
class NameArray {
public:
    NameArray() = default;
    explicit NameArray(std::vector<std::string> const& names) {
        EXPECT_EQ(LStrArraySetSize(&m_array, static_cast<int32_t>(names.size())), mgNoErr);
        for (size_t i = 0; i < names.size(); ++i) {
            if (!names[i].empty()) {
                EXPECT_EQ(LStrFromPtr(&(*m_array)->elt[i], static_cast<int32_t>(names[i].size()), names[i].data()),
                          mgNoErr);
            }
        }
    }
    ~NameArray() { LStrArraySetSize(&m_array, 0); }
    NameArray(NameArray const&) = delete;
    NameArray& operator=(NameArray const&) = delete;
    LStrArrayHandle get() const { return m_array; }
    LStrArrayHandle* var() { return &m_array; }
    std::vector<std::string> Texts() const { return ArrayTexts(m_array); }

private:
    LStrArrayHandle m_array = nullptr;
};

// The file primitives' host root with "/c/dir", and trees put into it.
class FolderTest : public FileIOTest {
protected:
    void MakeFolder(std::string const& enginePath) { std::filesystem::create_directories(m_root.Host(enginePath)); }
    void PutText(std::string const& enginePath, std::string const& text) {
        MakeFolder(std::filesystem::path(enginePath).parent_path().string());
        Put(enginePath, Bytes(text.begin(), text.end()));
    }
    std::string TextAt(std::string const& enginePath) const { return m_root.Read(enginePath); }
    bool IsFolder(std::string const& enginePath) const {
        return std::filesystem::is_directory(m_root.Host(enginePath));
    }
};

// A path of the text, and a path handle that outputs are written into.
inline OwnedPath PathOf(std::string const& text) {
    Path_t** p = nullptr;
    EXPECT_EQ(FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &p), mgNoErr);
    return OwnedPath(p);
}
inline OwnedPath OutPath() { return OwnedPath(FEmptyPath(nullptr)); }
inline bool IsNotAPath(Path_t** p) { return p && !FIsAPath(p); }
