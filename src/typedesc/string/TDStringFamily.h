// The string family in the kind table: strings, paths, pictures, I/O name
// tags (plain or user-defined by the tag type at 8) and substrings.
#pragma once

// Enters the family's classes in the kind table; again changes nothing.
void RegisterTDStringKinds();
