/*
 * Keeps error texts under pairs of family name and code, and joins, replaces or lists them.
 * RecordEntry and SetText write a text into m_entries and note its family in m_codes, which tells
 * GetText whose texts to join for a code. RecordEntry also fills m_familyIndex, the ordered set
 * that GetCodesInFamily walks. Display names are kept apart in m_families, so a family can be
 * declared before it has a code.
 */
#include "execsupp/errors/ErrorCodeCache.h"

#include "manager/memory/MemoryManager.h"
#include "manager/resfile/EngineRsrcFile.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringLStr.h"

namespace {

// The display name of the default family in the engine's resource file.
constexpr int32_t kDefaultFamilyDisplayName = 1500;
// The internal text of a code without one.
constexpr std::string_view kNoText = "???";

}  // namespace

ErrorCodeCache::ErrorCodeCache(std::string defaultFamily, std::string textSeparator, std::string displaySeparator)
    : m_defaultFamily(std::move(defaultFamily)),
      m_textSeparator(std::move(textSeparator)),
      m_displaySeparator(std::move(displaySeparator)) {}

void ErrorCodeCache::Clear() {
    m_entries.clear();
    m_families.clear();
    m_familyIndex.clear();
    m_codes.clear();
}

int32_t ErrorCodeCache::NumDefinitions(int32_t code) const {
    auto const it = m_codes.find(code);
    return it == m_codes.end() ? 0 : static_cast<int32_t>(it->second.size());
}

LStrHandle ErrorCodeCache::GetText(int32_t code) const {
    auto const it = m_codes.find(code);
    if (it == m_codes.end())
        return nullptr;
    std::string joined;
    bool first = true;
    for (std::string const& family : it->second) {
        auto const entry = m_entries.find({family, code});
        if (entry == m_entries.end() || entry->second == kNoText)
            continue;
        if (!first)
            joined += m_textSeparator;
        joined += entry->second;
        first = false;
    }
    if (joined.empty())
        return nullptr;
    LStrHandle text = nullptr;
    if (LStrFromPtr(&text, static_cast<int32_t>(joined.size()), joined.data()) != mgNoErr)
        return nullptr;
    return text;
}

bool ErrorCodeCache::SetText(int32_t code, std::string_view text) {
    auto const it = m_codes.find(code);
    // A known code keeps its families and each of their texts is overwritten, so nothing is added
    // to the default family here.
    if (it != m_codes.end() && !it->second.empty()) {
        for (std::string const& family : it->second)
            m_entries[{family, code}] = std::string(text);
        return true;
    }
    m_entries[{m_defaultFamily, code}] = std::string(text);
    m_codes[code].insert(m_defaultFamily);
    return false;
}

int32_t ErrorCodeCache::GetCodesInFamily(std::string const& family,
                                         std::vector<std::pair<int32_t, std::string>>* out) const {
    int32_t count = 0;
    // Pairs sort by family and then by code, so the search for the smallest int32 lands on the
    // family's lowest code. The walk ends at the first other family and yields codes in ascending
    // order.
    for (auto it = m_familyIndex.lower_bound({family, INT32_MIN});
         it != m_familyIndex.end() && it->first == family; ++it) {
        auto const entry = m_entries.find(*it);
        if (entry == m_entries.end())
            continue;
        ++count;
        if (out)
            out->emplace_back(it->second, entry->second);
    }
    return count;
}

void ErrorCodeCache::GetFamilyDisplayNames(std::vector<std::string>* out) const {
    for (auto const& [name, display] : m_families)
        out->push_back(display);
}

// When families share a display name, the one whose name sorts first is returned.
std::string ErrorCodeCache::GetFamilyNameFromDisplayName(std::string const& displayName) const {
    for (auto const& [name, display] : m_families) {
        if (display == displayName)
            return name;
    }
    return {};
}

std::vector<int32_t> ErrorCodeCache::GetCodes() const {
    std::vector<int32_t> codes;
    for (auto const& [code, families] : m_codes)
        codes.push_back(code);
    return codes;
}

// Declaring a family again with another display name extends the first one: "A" and then "B" with
// the separator ", " gives "A, B".
void ErrorCodeCache::DeclareFamily(std::string const& name, std::string const& displayName) {
    auto const [it, added] = m_families.emplace(name, displayName);
    if (!added && it->second != displayName)
        it->second += m_displaySeparator + displayName;
}

void ErrorCodeCache::RecordEntry(std::string const& family, int32_t code, std::string const& text) {
    // The default family needs no declaration: recording an entry for it sets its display name
    // from the resource file, replacing what was there.
    if (family == m_defaultFamily)
        m_families[m_defaultFamily] = DefaultDisplayName();
    // A second text for the same family and code is joined to the first, not dropped, while the
    // two sets below absorb the repeated key.
    auto const [it, added] = m_entries.emplace(std::make_pair(family, code), text);
    if (!added)
        it->second += m_textSeparator + text;
    m_codes[code].insert(family);
    m_familyIndex.emplace(family, code);
}

// The buffer is a Pascal string: name[0] is the length and up to 255 bytes follow. Without a file,
// or when the read fails, the length is 0 and the name is empty.
std::string ErrorCodeCache::DefaultDisplayName() const {
    unsigned char name[256] = {};
    if (RsrcFile_t* const file = GetEngineRsrcFile()) {
        if (RGetIndStringFromRef(file, kDefaultFamilyDisplayName, name) != mgNoErr)
            name[0] = 0;
    }
    return std::string(reinterpret_cast<char const*>(name + 1), name[0]);
}
