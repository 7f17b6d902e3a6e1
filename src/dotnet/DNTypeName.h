// .NET type names: a namespace-qualified type text, a comma and an assembly
// name. The type text is kept as received (a generic type carries its arity
// mark, a grave accent and the argument count, and its arguments in brackets);
// the namespace is what precedes the last '.' before the arity mark.
#pragma once

#include <cstdint>
#include <memory>

#include "dotnet/DNAssemblyName.h"
#include "dotnet/DNText.h"
#include "manager/report/MgErr.h"

// The longest type text ParseDNTypeName takes, and the bound the builders keep
// type text, ", " and assembly text below.
inline constexpr std::size_t kDNMaxTypeText = 255;

// A type name that is handed out always has its type text and assembly.
class DNTypeName {
public:
    ~DNTypeName() = default;

    char const* GetFullName() const { return m_fullName.Get(); }
    char const* GetTypeName() const { return m_typeName.Get(); }
    // Null when the type text has no namespace.
    char const* GetNamespace() const { return m_namespace.Get(); }
    char const* GetName() const { return m_name.Get(); }
    DNAssemblyName const* GetAssembly() const { return m_assembly.get(); }

    // The assemblies match (strictly when asked) and the type texts are equal byte for byte.
    int32_t Matches(DNTypeName const* other, int32_t strict) const;
    // -1 for null; the assembly order, then the type texts descending.
    int32_t Compare(DNTypeName const* other) const;

private:
    friend MgErr SplitDNTypeNameText(DNTypeName&, char const*);
    friend MgErr SplitDNNamespace(DNTypeName&);
    friend MgErr ParseDNTypeName(char const*, DNTypeName**);
    friend MgErr CreateDNTypeName(char const*, char const*, DNTypeName**);
    friend MgErr CreateDNTypeNameWithAssembly(char const*, DNAssemblyName const*, DNTypeName**);
    friend DNTypeName* CloneDNTypeName(DNTypeName const*);

    DNTypeName() = default;
    // With the assembly in place: the type text, its namespace and name, and
    // the full name "type, assembly".
    MgErr Finish(char const* typeText, std::string_view assemblyText);

    DNText m_fullName;
    DNText m_typeName;
    DNText m_namespace;
    DNText m_name;
    std::unique_ptr<DNAssemblyName> m_assembly;
};

// Splits the text at the first ',' after its last ']' into the type text and
// the assembly name, each trimmed; 1 for a null or empty text, else the
// assembly parse's result.
MgErr SplitDNTypeNameText(DNTypeName& typeName, char const* text);
// The namespace and name of the type text; 1 when there is none, 2 when memory
// is short.
MgErr SplitDNNamespace(DNTypeName& typeName);

// 1 for a null or empty text or out, a text above 255 characters, or one
// without an assembly part or type text. Raises ZBExcept with the split's code
// and "Error parsing FQN Type name" or "Error parsing Type name".
MgErr ParseDNTypeName(char const* text, DNTypeName** out);
// The type text is kept untrimmed; the full name is it, ", " and the assembly text.
MgErr CreateDNTypeName(char const* typeText, char const* assemblyText, DNTypeName** out);
MgErr CreateDNTypeNameWithAssembly(char const* typeText, DNAssemblyName const* assembly, DNTypeName** out);
// Null for a null source or when a copy fails.
DNTypeName* CloneDNTypeName(DNTypeName const* source);
// The type text followed by "&", with a copy of the assembly; null on failure.
DNTypeName* MakeByRefDNTypeName(DNTypeName const* source);

// The object manager's entry points on type names. MakeDNTypeName: a new
// record of a type name and an assembly name text (parsed; its exception
// passes through) or a parsed assembly name (copied); 1 when either is
// missing or empty or they are longer than 253 together, 2 without memory.
MgErr MakeDNTypeName(char const* typeName, char const* assemblyName, DNTypeName** out);
MgErr MakeDNTypeName(char const* typeName, DNAssemblyName const* assembly, DNTypeName** out);
// A deep copy; null without memory or for null.
DNTypeName* CopyDNTypeName(DNTypeName const* source);
// The second record exists, the assemblies match under the mode and the
// type names are equal byte for byte.
bool DNTypeNameEqual(DNTypeName const* a, DNTypeName const* b, int32_t mode);
// -1 for a missing second record; else the assemblies' order, then the type
// names descending.
int32_t DNTypeNameCompare(DNTypeName const* a, DNTypeName const* b);
