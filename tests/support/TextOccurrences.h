// How often a text holds a part, for console and report checks.
#pragma once

#include <cstddef>
#include <string>

namespace text_occurrences {

// Non-overlapping occurrences of part (not empty) in text.
inline std::size_t Occurrences(std::string const& text, std::string const& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace text_occurrences
