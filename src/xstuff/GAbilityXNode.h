// The 48 extension-node abilities, kinds 4 to 51: one class each, whose
// constant tables (name, template VI name, parameter names, directions,
// kinds and types) come from one row of the ability table.
#pragma once

#include <cstdint>

class ImplGAbility;

// A new ability of the kind (the caller's, deleted through its virtual
// destructor); null for a kind outside 4 to 51.
ImplGAbility* NewXNodeAbility(int32_t kind);
