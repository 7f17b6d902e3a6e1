// What the .NET name targets share: a parse whose refusals keep their
// promises, and the sameness of two names.
#pragma once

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

// Two names that compare equal both ways and match strictly.
template <class Name>
bool Same(Name const& a, Name const& b) {
    return a.Compare(&b) == 0 && b.Compare(&a) == 0 && a.Matches(&b, 1) == 1;
}
