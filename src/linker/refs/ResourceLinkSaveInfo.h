// The saved records of a VI's references to an ActiveX type library and to
// a .NET assembly. Both extend the offset record; the ActiveX one with a
// 40-byte block, the .NET one with the assembly's file name, version,
// culture and public key token (Pascal strings, unpadded) and a word.
#pragma once

#include <cstdint>

#include "dotnet/DNAssemblyName.h"
#include "dotnet/DNText.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "manager/report/FourCharCode.h"

inline constexpr uint32_t kLinkRefActiveXVIToTypeLib = FourCharCode("AXVT");
inline constexpr uint32_t kLinkRefDotNetVIToAsm = FourCharCode("DNVA");
inline constexpr uint32_t kActiveXBlockSize = 40;

class AXLinkSaveInfo : public OffsetLinkSaveInfo {
public:
    explicit AXLinkSaveInfo(uint32_t typeCode) : OffsetLinkSaveInfo(typeCode) {}
    // The offset record and a zero block, as the reader reads it back.
    MgErr Flatten(ZBDataWriter* writer) const override;
    // The block is read and dropped.
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);
};

class DNLinkIdentInfo;

// What a .NET record and a .NET identity both hold of the assembly: its file
// name (a C string in a pointer block), its name and a word carried along.
class DNAssemblyFields {
public:
    DNAssemblyFields() = default;
    DNAssemblyFields(DNAssemblyFields const&) = delete;
    DNAssemblyFields& operator=(DNAssemblyFields const&) = delete;
    ~DNAssemblyFields();

    // The stored form (AssemblyFileNameOf); null clears it; 2 when memory is
    // short (the old one kept).
    MgErr SetAssemblyFileName(char const* name);
    // A copy replacing the held one; 1 without one, 2 when the copy fails.
    MgErr SetAssemblyName(DNAssemblyName const* name);
    void SetExtraWord(uint32_t word) { m_extraWord = word; }

    char const* AssemblyFileName() const { return m_fileName.Get(); }
    DNAssemblyName const* AssemblyName() const { return m_assemblyName; }
    uint32_t ExtraWord() const { return m_extraWord; }

    uint32_t m_extraWord = 0;

protected:
    // Takes the name over (may be null), deleting the held one.
    void ReplaceAssemblyName(DNAssemblyName* name);

private:
    DNText m_fileName;
    DNAssemblyName* m_assemblyName = nullptr;  // owned
};

class DNLinkSaveInfo : public OffsetLinkSaveInfo, public DNAssemblyFields {
public:
    explicit DNLinkSaveInfo(uint32_t typeCode) : OffsetLinkSaveInfo(typeCode) {}
    // With identity information: its assembly name, file name and word;
    // failures leave the members empty.
    DNLinkSaveInfo(uint32_t typeCode, DNLinkIdentInfo const* info);
    // All four strings, also without an assembly name (empty version,
    // "neutral", "null"), so that the reader reads the record back.
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);
};

// The stored form of an assembly's file name: the name, followed by ".dll"
// unless it ends in ".dll" or ".exe" (any case). False when memory is short.
bool AssemblyFileNameOf(char const* name, DNText* out);
// Removes a ".dll" or ".exe" extension (any case) in place; a dot in the
// first position does not start an extension.
void StripAssemblyFileExtension(char* name);
