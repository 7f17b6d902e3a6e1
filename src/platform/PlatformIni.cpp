/*
 * Backs the C calls for INI documents: each checks its arguments, passes the work to a
 * PlatformIniFile and keeps the returned texts alive inside the document. Reads and successful
 * edits end in Changed, which rebuilds the section names and drops the item list. Values and items
 * are fetched from the file again at each lookup. Nothing here locks, so threads sharing a
 * document must take turns.
 */
#include "platform/PlatformIni.h"

#include <cerrno>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/PlatformIniFile.h"

struct PlatformIniDocument {
    PlatformIniFile file;
    // What was last handed out; replaced at every change.
    std::vector<std::string> sections;
    std::vector<std::pair<std::string, std::string>> items;
    std::string value;

    // Must follow each edit of file, or IniNthSectionName goes on serving the old names. Section
    // and item pointers handed out before become invalid; value is left alone, so a value pointer
    // outlives the edit.
    void Changed() {
        sections = file.SectionNames();
        items.clear();
    }
};

namespace {

bool Named(char const* s) {
    return s && *s;
}

// The entry of the section, counting from 1.
std::pair<std::string, std::string> const* NthItem(IniDocument doc, char const* section, int32_t n) {
    if (!doc || !Named(section) || n < 1)
        return nullptr;
    // The list is rebuilt at each call, so the texts of the call before die here: asking for the
    // value of item n invalidates the name just fetched for it.
    doc->items = doc->file.Entries(section);
    return static_cast<std::size_t>(n) <= doc->items.size() ? &doc->items[static_cast<std::size_t>(n - 1)] : nullptr;
}

}  // namespace

extern "C" {

IniDocument IniNew(int32_t) {
    return new (std::nothrow) PlatformIniDocument;
}

void IniDispose(IniDocument doc) {
    delete doc;
}

int32_t IniReadFromFile(IniDocument doc, char const* enginePath) {
    if (!doc || !Named(enginePath))
        return EINVAL;
    int const err = doc->file.Read(enginePath, true);
    if (err)
        doc->file.ReadText({});
    // Runs after a failed read too, so that the section names empty together with the file.
    doc->Changed();
    return err;
}

int32_t IniWriteToFile(IniDocument doc, char const* enginePath) {
    if (!doc || !Named(enginePath))
        return EINVAL;
    return doc->file.Write(enginePath);
}

int32_t IniNumberOfSections(IniDocument doc) {
    return doc ? static_cast<int32_t>(doc->sections.size()) : 0;
}

bool IniNthSectionName(IniDocument doc, int32_t n, char const** name) {
    if (!doc || !name || n < 1 || static_cast<std::size_t>(n) > doc->sections.size())
        return false;
    *name = doc->sections[static_cast<std::size_t>(n - 1)].c_str();
    return true;
}

bool IniGetPointerToRawString(IniDocument doc, char const* section, char const* key, char const** value) {
    if (!doc || !Named(section) || !Named(key) || !value || !doc->file.Find(section, key, &doc->value))
        return false;
    *value = doc->value.c_str();
    return true;
}

// The line break test sees the value before trimming, so "x\r" is refused although Trim would drop
// the return. An empty value passes and is stored as "key=".
bool IniPutRawString(IniDocument doc, char const* section, char const* key, char const* value) {
    if (!doc || !section || !key || !value || !PlatformIniFile::IsValidSection(section) ||
        !PlatformIniFile::IsValidKey(key) || PlatformIniFile::HasLineBreak(value))
        return false;
    doc->file.Set(section, key, PlatformIniFile::Trim(value));
    doc->Changed();
    return true;
}

bool IniRemoveItem(IniDocument doc, char const* section, char const* key) {
    if (!doc || !Named(section) || !Named(key) || !doc->file.Remove(section, key))
        return false;
    doc->Changed();
    return true;
}

bool IniRemoveSection(IniDocument doc, char const* section) {
    if (!doc || !Named(section) || !doc->file.RemoveSection(section))
        return false;
    doc->Changed();
    return true;
}

int32_t IniNumberOfItems(IniDocument doc, char const* section) {
    if (!doc || !Named(section))
        return 0;
    // Counts in a fresh list and leaves doc->items alone, so item texts handed out earlier stay
    // valid.
    return static_cast<int32_t>(doc->file.Entries(section).size());
}

bool IniNthItemName(IniDocument doc, char const* section, int32_t n, char const** name) {
    auto const* const item = name ? NthItem(doc, section, n) : nullptr;
    if (item)
        *name = item->first.c_str();
    return item != nullptr;
}

bool IniNthItemPointerToString(IniDocument doc, char const* section, int32_t n, char const** value) {
    auto const* const item = value ? NthItem(doc, section, n) : nullptr;
    if (item)
        *value = item->second.c_str();
    return item != nullptr;
}

}  // extern "C"
