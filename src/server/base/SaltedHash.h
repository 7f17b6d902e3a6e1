// Salted SHA-256 of secrets that peers present (VI-server credentials, the
// host-target password). A stored value is the salt, "$" and the 64
// lowercase hexadecimal digits of SHA-256(salt bytes, then the secret).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The stored form of secret under salt (which holds no "$").
std::string SaltedHashText(std::string const& salt, uint8_t const* secret, size_t size);
// Whether secret matches the stored form; the digests are compared in
// constant time. A stored form without "$" or with a digest that is not 64
// hexadecimal digits matches nothing.
bool SaltedHashMatches(std::string const& stored, uint8_t const* secret, size_t size);
