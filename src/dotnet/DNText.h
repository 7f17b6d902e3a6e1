// The texts of the .NET names: NUL-terminated bytes in blocks of the
// data-space pointer allocator, the white space they trim and the joining of
// qualified names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "manager/report/MgErr.h"

// Exactly space, backspace, tab, line feed, form feed and carriage return
// (vertical tab is none).
bool IsDNWhitespace(unsigned char c);
// The text without its leading and trailing white space.
std::string_view TrimmedDNText(std::string_view text);
// Trims a C string in place; null is left alone.
void TrimWhitespace(unsigned char* text);

// Writes "namespace.name", or the name alone for a null or empty namespace,
// into a buffer of size bytes; 1 (and an empty buffer when it has room) for a
// null name or buffer, or a name that does not fit.
MgErr JoinQualifiedName(char const* nameSpace, char const* name, char* buffer, int32_t size);

// One owned text, or none.
class DNText {
public:
    DNText() = default;
    ~DNText();
    DNText(DNText&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
    DNText& operator=(DNText&& other) noexcept;
    DNText(DNText const&) = delete;
    DNText& operator=(DNText const&) = delete;

    // A copy of the bytes; false when memory is short (the old text stays).
    bool Assign(std::string_view text);
    // The parts one after the other.
    bool AssignJoined(std::initializer_list<std::string_view> parts);
    // The same text or none as other.
    bool AssignCopy(DNText const& other);
    // Takes over a block of the pointer allocator holding a C string.
    void Adopt(char* block);
    void Reset();

    char const* Get() const { return m_text; }
    char* Data() { return m_text; }
    bool Empty() const { return !m_text || !*m_text; }
    std::string_view View() const { return m_text ? std::string_view(m_text) : std::string_view(); }

private:
    char* m_text = nullptr;
};
