#include "platform/VRQOsDep.h"

#include <cstdlib>
#include <cstring>

namespace ql::vrq {

void* DLLMallocNoThrow(std::size_t size) {
    return std::malloc(size ? size : 1);
}

void DLLFree(void* block) {
    std::free(block);
}

namespace osdep {

namespace {

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

template <class Map>
int CompareUnits(WideString const& a, WideString const& b, Map map) {
    std::size_t const n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        char16_t const x = map(a.c_str()[i]), y = map(b.c_str()[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int StringExactCompare(WideString const& a, WideString const& b) {
    return CompareUnits(a, b, [](char16_t c) { return c; });
}

int StringCaseCompare(WideString const& a, WideString const& b) {
    return CompareUnits(a, b, Lower);
}

char16_t* SystemAllocString(char16_t const* text) {
    return text ? SystemAllocString(text, std::char_traits<char16_t>::length(text)) : nullptr;
}

char16_t* SystemAllocString(char16_t const* text, std::size_t length) {
    if (!text)
        return nullptr;
    auto* copy = static_cast<char16_t*>(DLLMallocNoThrow((length + 1) * sizeof(char16_t)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, length * sizeof(char16_t));
    copy[length] = 0;
    return copy;
}

void SystemFreeString(char16_t* text) {
    DLLFree(text);
}

namespace path {

WideString Join(WideString const& folder, WideString const& name) {
    std::u16string out = folder.units();
    if (!out.empty() && out.back() != kSeparator)
        out += kSeparator;
    return WideString(out + name.units());
}

WideString BaseName(WideString const& path) {
    std::u16string t = path.units();
    while (t.size() > 1 && t.back() == kSeparator)
        t.pop_back();
    std::size_t const cut = t.rfind(kSeparator);
    return WideString(cut == std::u16string::npos ? t : t.substr(cut + 1));
}

}  // namespace path

}  // namespace osdep

}  // namespace ql::vrq
