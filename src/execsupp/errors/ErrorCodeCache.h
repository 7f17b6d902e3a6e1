// Error texts by family and code, filled from error-code files or from a
// host's list. Callers hold the error-file lock around every operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

struct Path_t;

inline constexpr MgErr kErrorFileUnreadable = 3;
inline constexpr MgErr kErrorFileFormat = 4;

class ErrorCodeCache {
public:
    ErrorCodeCache(std::string defaultFamily, std::string textSeparator, std::string displaySeparator);

    // Reads every file in order: 0, 3 (a file that cannot be read) or 4
    // (format errors), the last of these assigned; each family declaration
    // assigns 0. A file with a bad header is skipped without a code.
    MgErr ParseFiles(std::vector<Path_t**> const& files, bool ignoreFamilies);
    // One file's bytes, read no further than size; *code is set as above.
    // False when the header does not match.
    bool ParseText(char const* data, size_t size, bool ignoreFamilies, MgErr* code);

    void Clear();
    size_t NumEntries() const { return m_entries.size(); }
    size_t NumFamilies() const { return m_families.size(); }
    // The number of families with an entry for the code.
    int32_t NumDefinitions(int32_t code) const;
    // The code's texts in family-name order, joined by the text separator,
    // in a new handle; null when it has none ("???" counts as none).
    LStrHandle GetText(int32_t code) const;
    // Replaces every text of the code, else records it in the default
    // family. True when an entry existed.
    bool SetText(int32_t code, std::string_view text);
    // The codes (with their texts when out is given) of the family.
    int32_t GetCodesInFamily(std::string const& family, std::vector<std::pair<int32_t, std::string>>* out) const;
    // The display names of all families, in family-name order.
    void GetFamilyDisplayNames(std::vector<std::string>* out) const;
    // The first family with that display name; empty when none.
    std::string GetFamilyNameFromDisplayName(std::string const& displayName) const;
    std::vector<int32_t> GetCodes() const;

private:
    void DeclareFamily(std::string const& name, std::string const& displayName);
    void RecordEntry(std::string const& family, int32_t code, std::string const& text);
    std::string DefaultDisplayName() const;

    std::string m_defaultFamily;
    std::string m_textSeparator;
    std::string m_displaySeparator;
    std::map<std::pair<std::string, int32_t>, std::string> m_entries;
    std::map<std::string, std::string> m_families;
    std::set<std::pair<std::string, int32_t>> m_familyIndex;
    // Every code recorded, with the families that have an entry for it.
    std::map<int32_t, std::set<std::string>> m_codes;
};
