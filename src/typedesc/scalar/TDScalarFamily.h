#pragma once

// Enters the Boolean, old Boolean, void, pointer, pointer-to, C and Pascal
// string and polymorphic VI classes in the kind table.
void RegisterTDScalarKinds();
