// .NET assembly names: a simple name followed by comma-separated
// "Version=a.b.c.d", "Culture=..." and "PublicKeyToken=..." pairs. Nothing
// here loads an assembly; names are parsed, built, compared and written back
// exactly.
#pragma once

#include <array>
#include <cstdint>

#include "dotnet/DNText.h"
#include "manager/report/MgErr.h"

// Major, minor, build and revision; -1 for a part not given.
using DNVersion = std::array<int32_t, 4>;

// The longest key or value of a pair.
inline constexpr std::size_t kDNMaxPairText = 255;

class DNAssemblyName {
public:
    ~DNAssemblyName() = default;

    // 1 for a null or empty text, 2 when memory is short.
    MgErr SetName(char const* name);
    // Keeps the text as given and reads its parts; null or empty clears both.
    MgErr SetVersion(char const* version);
    // Null or empty: the neutral culture.
    MgErr SetCulture(char const* culture);
    // Null or empty: no token.
    MgErr SetPublicKeyToken(char const* token);

    char const* GetFullName() const { return m_fullName.Get(); }
    char const* GetName() const { return m_name.Get(); }
    // Null when there is none.
    char const* GetVersionText() const { return m_versionText.Get(); }
    DNVersion GetVersion() const { return m_version; }
    // "neutral" when there is none.
    char const* GetCulture() const;
    // "null" when there is none.
    char const* GetPublicKeyToken() const;
    bool IsCultureNeutral() const;
    // A strong name.
    bool HasPublicKeyToken() const;

    // Names and tokens equal ignoring case; a strict match of a strong name
    // also needs equal version texts (or both none) and cultures.
    int32_t Matches(DNAssemblyName const* other, int32_t strict) const;
    // For sorting: names descending, then tokens and versions ascending, then
    // cultures descending; text ignoring case.
    int32_t Compare(DNAssemblyName const* other) const;

private:
    friend MgErr ParseDNAssemblyName(char const*, DNAssemblyName**);
    friend MgErr CreateDNAssemblyName(char const*, char const*, char const*, char const*, DNAssemblyName**);
    friend DNAssemblyName* CloneDNAssemblyName(DNAssemblyName const*);

    DNAssemblyName() = default;
    // A pair of the text; unknown keys are ignored.
    MgErr SetPair(std::string_view key, char const* value);

    DNText m_fullName;
    DNText m_name;
    DNText m_versionText;
    DNText m_culture;
    DNText m_publicKeyToken;
    DNVersion m_version{-1, -1, -1, -1};
};

// Parses a text into a new name; 1 for a null or empty text, a null out, a
// text without a name or a key or value longer than 255 bytes. Raises ZBExcept
// (1, "Invalid Assembly name format") for a later segment that is no pair and
// (2, "Out of Memory") when memory is short.
MgErr ParseDNAssemblyName(char const* text, DNAssemblyName** out);
// A new name from its parts (the last three may be null) with the full name
// composed from them: "Name[, Version=v], Culture=c, PublicKeyToken=t".
MgErr CreateDNAssemblyName(char const* name, char const* version, char const* culture, char const* token,
                           DNAssemblyName** out);
// Null when a step fails or for a null source.
DNAssemblyName* CloneDNAssemblyName(DNAssemblyName const* source);
