#pragma once

// Enters the Boolean, old Boolean, void, pointer, C and Pascal string and
// polymorphic VI classes in the kind table.
void RegisterTDScalarKinds();
