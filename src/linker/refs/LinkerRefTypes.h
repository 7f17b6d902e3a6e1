// The registrations of the link-reference kinds of this library.
#pragma once

// Registers every kind's code, once however often it is called, and installs
// the hooks of the kinds' records (the saved codes of data-space references,
// external libraries) on every call.
void RegisterLinkerRefTypes();
