// The registrations of the link-reference kinds of this library.
#pragma once

// Registers every kind's code; once, however often it is called.
void RegisterLinkerRefTypes();
