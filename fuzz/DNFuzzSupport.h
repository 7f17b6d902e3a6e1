// What the .NET name targets share: a parse whose refusals keep their
// promises, and the order and sameness of two names.
#pragma once

#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "manager/format/ZBExcept.h"

// The parse of the text, null when it is refused: a refusal gives no name,
// and a raised exception carries code 1 or 2.
template <class Name>
std::unique_ptr<Name> ParsedOrNull(MgErr (*parse)(char const*, Name**), char const* text) {
    Name* name = nullptr;
    try {
        MgErr const err = parse(text, &name);
        Check((err == mgNoErr) == (name != nullptr));
    } catch (ZBExcept const& e) {
        Check(e.err() == mgArgErr || e.err() == mFullErr);
        Check(name == nullptr);
    }
    return std::unique_ptr<Name>(name);
}

// Against a name of another text the order is the same both ways round, and
// so are the matches, loose and strict.
template <class Name>
void OrderedBothWays(Name const& name, Name const& other) {
    auto const sign = [](int32_t v) { return (v > 0) - (v < 0); };
    Check(sign(name.Compare(&other)) == -sign(other.Compare(&name)));
    for (int32_t strict : {0, 1})
        Check(name.Matches(&other, strict) == other.Matches(&name, strict));
}

// Two names that compare equal both ways and match strictly.
template <class Name>
bool Same(Name const& a, Name const& b) {
    return a.Compare(&b) == 0 && b.Compare(&a) == 0 && a.Matches(&b, 1) == 1;
}
