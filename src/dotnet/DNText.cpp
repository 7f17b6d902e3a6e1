#include "dotnet/DNText.h"

#include <cstring>

#include "manager/memory/MemoryManager.h"

bool IsDNWhitespace(unsigned char c) {
    return c == ' ' || c == '\b' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string_view TrimmedDNText(std::string_view text) {
    while (!text.empty() && IsDNWhitespace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && IsDNWhitespace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

void TrimWhitespace(unsigned char* text) {
    if (!text || !*text)
        return;
    char* s = reinterpret_cast<char*>(text);
    std::string_view const kept = TrimmedDNText(s);
    std::memmove(s, kept.data(), kept.size());
    s[kept.size()] = 0;
}

MgErr JoinQualifiedName(char const* nameSpace, char const* name, char* buffer, int32_t size) {
    if (!buffer || size < 1)
        return mgArgErr;
    buffer[0] = 0;
    if (!name)
        return mgArgErr;
    std::size_t const ns = nameSpace ? std::strlen(nameSpace) : 0;
    std::size_t const n = std::strlen(name);
    std::size_t const length = ns ? ns + 1 + n : n;
    if (length >= static_cast<std::size_t>(size))
        return mgArgErr;
    char* out = buffer;
    if (ns) {
        std::memcpy(out, nameSpace, ns);
        out += ns;
        *out++ = '.';
    }
    std::memcpy(out, name, n);
    out[n] = 0;
    return mgNoErr;
}

DNText::~DNText() {
    Reset();
}

DNText& DNText::operator=(DNText&& other) noexcept {
    if (this != &other) {
        Reset();
        m_text = other.m_text;
        other.m_text = nullptr;
    }
    return *this;
}

bool DNText::Assign(std::string_view text) {
    return AssignJoined({text});
}

bool DNText::AssignJoined(std::initializer_list<std::string_view> parts) {
    std::size_t length = 0;
    for (std::string_view part : parts)
        length += part.size();
    if (length >= UINT32_MAX)
        return false;
    char* block = reinterpret_cast<char*>(DSNewPtr(static_cast<uint32_t>(length + 1)));
    if (!block)
        return false;
    char* out = block;
    for (std::string_view part : parts) {
        if (!part.empty())
            std::memcpy(out, part.data(), part.size());
        out += part.size();
    }
    *out = 0;
    Adopt(block);
    return true;
}

bool DNText::AssignCopy(DNText const& other) {
    if (!other.m_text) {
        Reset();
        return true;
    }
    return Assign(other.m_text);
}

void DNText::Adopt(char* block) {
    Reset();
    m_text = block;
}

void DNText::Reset() {
    if (m_text)
        DSDisposePtr(reinterpret_cast<UPtr>(m_text));
    m_text = nullptr;
}
