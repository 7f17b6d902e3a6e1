// .NET assembly references: an assembly name with the file it comes from and
// a loaded mark, and lists of them. There is no .NET runtime here: loading an
// assembly answers 53.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dotnet/DNAssemblyName.h"
#include "dotnet/DNText.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DNAssemblyRef {
public:
    ~DNAssemblyRef() = default;

    // Null when the reference names no assembly.
    DNAssemblyName const* GetName() const { return m_name.get(); }
    char const* GetPath() const { return m_path.Get(); }
    // 1 for a null out; 0 when marked loaded, else 53. Writes nothing to out.
    MgErr GetLoadedAssembly(void** assembly) const;

private:
    friend class DNTypeRef;
    friend MgErr CreateDNAssemblyRef(DNAssemblyName const*, char const*, DNAssemblyRef**);
    friend MgErr ParseDNAssemblyRef(char const*, char const*, DNAssemblyRef**);
    friend DNAssemblyRef* CloneDNAssemblyRef(DNAssemblyRef const*);

    DNAssemblyRef() = default;
    // A new reference holding the name and a copy of the path.
    static MgErr Make(std::unique_ptr<DNAssemblyName> name, char const* path, DNAssemblyRef** out);

    std::unique_ptr<DNAssemblyName> m_name;
    DNText m_path;
    int32_t m_loaded = 0;
};

// The functions below raise ZBExcept (2, "Out of Memory") when memory is
// short. A reference with copies of the name and path given (either may be null).
MgErr CreateDNAssemblyRef(DNAssemblyName const* name, char const* path, DNAssemblyRef** out);
// Parses the name text when there is one; its failure raises (its code, "Error
// creating assembly name").
MgErr ParseDNAssemblyRef(char const* nameText, char const* path, DNAssemblyRef** out);
// The same from a long string and a path (either may be null).
MgErr CreateDNAssemblyRefFromLStr(LStrHandle nameText, Path path, DNAssemblyRef** out);
// Null for a null source or when a copy fails.
DNAssemblyRef* CloneDNAssemblyRef(DNAssemblyRef const* source);

// Reading an assembly's name from its file needs the runtime: 53, after 1 for
// a null out or an empty file text.
MgErr DNAssemblyNameFromFile(char const* file, DNAssemblyName** out);
MgErr DNAssemblyNameFromPath(Path path, DNAssemblyName** out);

// A count followed by that many pairs of texts, as a caller hands them in.
struct DNAssemblyPair {
    char const* name;
    char const* path;
};
struct DNAssemblyListRec {
    int32_t count;
    DNAssemblyPair pairs[1];
};

class IDNAssemblyList {
public:
    virtual ~IDNAssemblyList() = default;
    virtual int32_t GetNumberOfAssemblies() const = 0;
    virtual DNAssemblyRef* GetAssembly(int32_t index) const = 0;
};

class DNAssemblyList final : public IDNAssemblyList {
public:
    // One reference per pair, in order: 1 for a filled list, a null record or
    // a count below 1, 2 when memory is short. A failing pair leaves the list
    // empty; one that raises leaves the references made before it.
    MgErr Init(DNAssemblyListRec const* record);
    int32_t GetNumberOfAssemblies() const override { return m_count; }
    // Null outside 0 to count - 1.
    DNAssemblyRef* GetAssembly(int32_t index) const override;

private:
    int32_t m_count = 0;
    std::vector<std::unique_ptr<DNAssemblyRef>> m_refs;
};
