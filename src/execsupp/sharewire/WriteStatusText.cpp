/*
 * Extracts the decimal id that follows a prefix in a status message, and writes *id only when it
 * returns kFound.
 */
#include "execsupp/sharewire/WriteStatusText.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kMaxDigits = 10;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

WriteStatusParse ParseWriteStatusId(char const* message, std::size_t length, char const* prefix, uint32_t* id) {
    if (!message || !prefix)
        return WriteStatusParse::kNoPrefix;
    std::string_view const text(message, length);
    std::size_t const at = text.find(prefix);
    if (at == std::string_view::npos)
        return WriteStatusParse::kNoPrefix;
    std::size_t pos = at + std::strlen(prefix);
    uint64_t value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Leading zeros count too. The cap keeps value at or below 9999999999, so the 64-bit sum
        // cannot overflow before the range check.
        if (++digits > kMaxDigits)
            return WriteStatusParse::kMalformed;
        value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
        ++pos;
    }
    // "42" at the end of the text gives 42; "42x", "4294967296" and a missing number are
    // malformed.
    if (digits == 0 || value > UINT32_MAX || (pos < text.size() && !IsBlank(text[pos])))
        return WriteStatusParse::kMalformed;
    *id = static_cast<uint32_t>(value);
    return WriteStatusParse::kFound;
}
