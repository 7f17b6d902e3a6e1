// .NET type references: a type name with its assembly reference and, for a
// constructed type, its inner and argument references. References built from
// a class-information record count as loaded; every creator that would have
// to load an assembly or bind a type raises ZBExcept with code 53 here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dotnet/DNAssemblyRef.h"
#include "dotnet/DNTypeName.h"
#include "manager/report/MgErr.h"

// The class information a caller hands in (read only).
struct ZBClassInfo {
    uint32_t flags;
    char const* typeName;
    char const* assemblyName;
    char const* assemblyPath;
    ZBClassInfo const* inner;
    int32_t argCount;
    ZBClassInfo const* const* args;
};

// The four flag bits of a class-information record, kept and tested only.
enum DNTypeRefFlag : uint32_t {
    kDNTypeRefFlag1 = 1,
    kDNTypeRefFlag2 = 2,
    kDNTypeRefFlag4 = 4,
    kDNTypeRefFlag8 = 8,
};

class DNTypeRef {
public:
    // Raises ZBExcept (1, "ZBClassInfo argument is NULL") for a null record,
    // (its code, "Error creating assembly ref" or "Error creating Type name")
    // for a failing part and (2, "Out of Memory") when memory is short.
    explicit DNTypeRef(ZBClassInfo const* info);
    ~DNTypeRef() = default;
    DNTypeRef(DNTypeRef const&) = delete;
    DNTypeRef& operator=(DNTypeRef const&) = delete;

    DNAssemblyRef const* GetAssemblyRef() const { return m_assembly.get(); }
    DNTypeName const* GetTypeName() const { return m_typeName.get(); }
    DNTypeRef const* GetInner() const { return m_inner.get(); }
    int32_t GetArgCount() const { return static_cast<int32_t>(m_args.size()); }
    DNTypeRef const* GetArg(int32_t i) const;
    bool HasFlag(DNTypeRefFlag flag) const { return (m_flags & flag) != 0; }

    // The type names' match; 0 for null.
    int32_t Matches(DNTypeRef const* other, int32_t strict) const;
    // The type names' order; -1 for null.
    int32_t Compare(DNTypeRef const* other) const;
    // 1 when this reference, its inner reference or an argument (depth first)
    // names the other's type, matched loosely.
    int32_t RefersTo(DNTypeRef const* other) const;

private:
    friend MgErr CreateDNTypeRef(DNTypeName const*, DNAssemblyRef const*, DNTypeRef**);
    friend MgErr CreateDNTypeRefFromText(char const*, DNAssemblyRef const*, DNTypeRef**);
    friend MgErr CreateDNTypeRefFromName(DNTypeName const*, char const*, DNTypeRef**);
    friend MgErr CreateDNTypeRefFromStrings(char const*, char const*, char const*, DNTypeRef**);
    friend DNTypeRef* CloneDNTypeRef(DNTypeRef const*);

    DNTypeRef() = default;
    // What the creators share once their arguments are checked: loads the
    // assembly (the one made for the reference, else the given one, which is
    // copied), then names the type after the given name or from the text and
    // binds it.
    static MgErr Create(std::unique_ptr<DNAssemblyRef> madeAssembly, DNAssemblyRef const* givenAssembly,
                        DNTypeName const* typeName, char const* typeText, DNTypeRef** out);

    std::unique_ptr<DNAssemblyRef> m_assembly;
    std::unique_ptr<DNTypeName> m_typeName;
    std::unique_ptr<DNTypeRef> m_inner;
    std::vector<std::unique_ptr<DNTypeRef>> m_args;
    uint32_t m_flags = 0;
};

// The creators answer 1 for missing arguments; otherwise they load the
// assembly and bind the type, which raises ZBExcept: "Error loading assembly"
// (53) unless the given assembly reference is marked loaded, then "Error
// initializing Type ref" (the first two) or "Error initializing Type name"
// (those building the name from text), both 53.
MgErr CreateDNTypeRef(DNTypeName const* typeName, DNAssemblyRef const* assembly, DNTypeRef** out);
MgErr CreateDNTypeRefFromText(char const* typeText, DNAssemblyRef const* assembly, DNTypeRef** out);
MgErr CreateDNTypeRefFromName(DNTypeName const* typeName, char const* assemblyPath, DNTypeRef** out);
MgErr CreateDNTypeRefFromName(DNTypeName const* typeName, DNTypeRef** out);
MgErr CreateDNTypeRefFromStrings(char const* typeText, char const* assemblyText, char const* assemblyPath,
                                 DNTypeRef** out);
// A deep copy, null for null; raises (2, "Out of Memory") when a part fails.
DNTypeRef* CloneDNTypeRef(DNTypeRef const* source);
// Binds a reference to the runtime's type: 53.
MgErr InitDNTypeRef(DNTypeRef* ref);
