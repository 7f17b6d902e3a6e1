// The .NET type-name records that .NET identities own belong to the .NET
// layer above the descriptors, which installs the operations on them
// (TDServices::dotNetNames). The descriptors see the records only through
// these operations; a text the layer cannot parse at all is reported by
// *refused and never leaves it as an exception.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class DNAssemblyName;
class DNTypeName;

struct TDDotNetNameServices {
    // A new record of a type name and an assembly name text (or a parsed
    // assembly name, copied); 1 when either is missing or empty or they
    // are too long together, 2 without memory.
    MgErr (*makeTypeName)(char const* typeName, char const* assembly, DNTypeName** out, bool* refused);
    MgErr (*makeTypeNameFrom)(char const* typeName, DNAssemblyName const* assembly, DNTypeName** out);
    // A new record of an assembly-qualified type name; a new parsed
    // assembly name.
    MgErr (*parseTypeName)(char const* text, DNTypeName** out, bool* refused);
    MgErr (*parseAssemblyName)(char const* text, DNAssemblyName** out, bool* refused);
    // A deep copy; null without memory.
    DNTypeName* (*copyTypeName)(DNTypeName const* name);
    void (*deleteTypeName)(DNTypeName* name);
    void (*deleteAssemblyName)(DNAssemblyName* name);
    // Equal assemblies under the mode and byte-equal type names.
    bool (*typeNamesEqual)(DNTypeName const* a, DNTypeName const* b, int32_t mode);
    int32_t (*compareTypeNames)(DNTypeName const* a, DNTypeName const* b);
    // The assembly-qualified name, the type name alone, the parsed assembly
    // name and its full name.
    char const* (*qualifiedName)(DNTypeName const* name);
    char const* (*typeText)(DNTypeName const* name);
    DNAssemblyName const* (*assemblyOf)(DNTypeName const* name);
    char const* (*assemblyFullName)(DNAssemblyName const* name);
};

// The installed operations; null before the .NET layer installs them.
TDDotNetNameServices const* TDDotNetNames();

// A type-name record owned through the layer that made it (so that it can
// be freed after the layer's operations were replaced).
class TDDotNetTypeInfo {
public:
    TDDotNetTypeInfo() = default;
    TDDotNetTypeInfo(TDDotNetNameServices const* names, DNTypeName* record) : m_names(names), m_record(record) {}
    ~TDDotNetTypeInfo() { Reset(); }
    TDDotNetTypeInfo(TDDotNetTypeInfo const&) = delete;
    TDDotNetTypeInfo& operator=(TDDotNetTypeInfo const&) = delete;
    TDDotNetTypeInfo(TDDotNetTypeInfo&& other) noexcept : m_names(other.m_names), m_record(other.m_record) {
        other.m_record = nullptr;
    }
    TDDotNetTypeInfo& operator=(TDDotNetTypeInfo&& other) noexcept;

    explicit operator bool() const { return m_record != nullptr; }
    DNTypeName const* Get() const { return m_record; }
    // A deep copy; none for none or without memory.
    TDDotNetTypeInfo Copy() const;
    void Reset();

    // Null (the name texts: "") without a record.
    char const* QualifiedName() const;
    char const* TypeText() const;
    DNAssemblyName const* Assembly() const;
    char const* AssemblyFullName() const;
    bool Equals(TDDotNetTypeInfo const& other) const;
    int32_t Compare(TDDotNetTypeInfo const& other) const;

private:
    TDDotNetNameServices const* m_names = nullptr;
    DNTypeName* m_record = nullptr;
};

// A parsed assembly name owned likewise; none when the text is null, is
// refused or cannot be parsed (*refused then tells the difference).
class TDDotNetAssembly {
public:
    TDDotNetAssembly(char const* text, bool* refused);
    ~TDDotNetAssembly();
    TDDotNetAssembly(TDDotNetAssembly const&) = delete;
    TDDotNetAssembly& operator=(TDDotNetAssembly const&) = delete;

    DNAssemblyName const* Get() const { return m_name; }
    MgErr Error() const { return m_err; }

private:
    TDDotNetNameServices const* m_names = nullptr;
    DNAssemblyName* m_name = nullptr;
    MgErr m_err = mgNoErr;
};
