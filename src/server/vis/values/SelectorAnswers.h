// Answer tables by selector: rows of selectors that share an answer, folded
// at compile time into one answer per selector of a range.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

template <typename Answer>
struct SelectorRow {
    Answer answer;
    std::initializer_list<int32_t> selectors;
};

// The N selectors from first on; one in no row answers fallback, one in
// several rows the last row's answer.
template <std::size_t N, typename Answer, std::size_t M>
constexpr std::array<Answer, N> BuildSelectorAnswers(SelectorRow<Answer> const (&rows)[M], int32_t first,
                                                     Answer fallback) {
    std::array<Answer, N> a{};
    a.fill(fallback);
    for (SelectorRow<Answer> const& r : rows)
        for (int32_t s : r.selectors)
            a[static_cast<std::size_t>(s - first)] = r.answer;
    return a;
}
