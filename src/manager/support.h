// Support values of the engine.
#pragma once

extern "C" {

// Stores the next number of the engine's pseudo-random generator, in [0, 1).
void RandomGen(double* out);

}  // extern "C"
