// The table of descriptor classes by type code. The families of descriptor
// kinds fill it at start-up with the codes each of them constructs; the
// descriptor factory, default descriptors, the Boolean conversion and the
// flat-type cache look the code up there. A code without a class is an
// invalid code everywhere.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TD.h"
#include "typedesc/core/flat/TDIter.h"

// What selects the class beyond the type code, read by the factory before the
// class builds the descriptor.
enum class TDKindSelector {
    kNone,
    // A 16-bit kind: at 4 in the flat form, first in a saved record's body.
    kKind,
    // A 32-bit size word then a 16-bit kind: the kind at 8 in the flat form,
    // both first in a saved record's body.
    kSizedKind,
};

// A new private descriptor from the whole flat descriptor (typedef wrappers
// included) whose code and selector the factory has checked; null for bytes
// that do not hold the kind.
using TDKindFlatBuilder = TDImpPtr (*)(TDIter flat, uint32_t options, uint32_t version);
// The empty descriptor whose body a saved record of the code fills; selector
// and word are the fields the factory has read (the kind, a sized kind's size
// word), 0 without them.
using TDKindSavedBuilder = TDImpPtr (*)(uint8_t code, int32_t selector, int32_t word);

// The builders and traits of the class that constructs a code. Every member
// may be null: the factory then treats the code as invalid for that form, and
// the others as having nothing of that kind.
struct TDKindClass {
    TDKindFlatBuilder fromFlat = nullptr;
    TDKindSavedBuilder forSaved = nullptr;
    TDKindSelector selector = TDKindSelector::kNone;
    // Whether a selector value is valid (all are when null), and the name of
    // the selector in the report of an invalid one: "ConstructEltTD(): NAME
    // VALUE is invalid.".
    bool (*validSelector)(int32_t value) = nullptr;
    char const* selectorName = nullptr;
    // The number of the code's built-in descriptor in the built-in type
    // table (bit 0x10 of attribute codes already cleared); -1 for none.
    int32_t (*builtInEntry)(uint8_t code) = nullptr;
    // The descriptor whose ConvertTDIndicesToTDImpPtrs rewrites the saved
    // records of the code that the flat-type cache keeps; null when records
    // of the code are not kept.
    TDImpPtr (*recordPrototype)(uint8_t code) = nullptr;
    // Gives the Booleans among the parts of a private descriptor of the code
    // the 16-bit form (target nonzero) or the plain one; 1 when anything
    // changed.
    int32_t (*convertBooleanParts)(TDImp& td, int32_t target) = nullptr;
    // The comparison CmpTDs makes of a with b when b is of the code and
    // answers IsMDT; null: a's own CmpTD when a answers IsMDT too, else 0x100.
    int32_t (*compareWithSecond)(TDImp const* a, TDImp const* b, int32_t options) = nullptr;
};

// Makes the class, which must outlive every use of the table, the one of the
// code or of the codes first to last; null removes the code's class. A later
// registration of a code replaces the earlier one. Register before any
// descriptor is built: what was looked up before (the flat-type cache's
// prototypes) is not looked up again.
void RegisterTDKind(uint8_t code, TDKindClass const* kind);
void RegisterTDKinds(uint8_t first, uint8_t last, TDKindClass const* kind);

// The class of the code; null for one that no family constructs (codes
// outside 0 to 255 included).
TDKindClass const* FindTDKind(int32_t code);
