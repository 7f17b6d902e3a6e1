// Seeds of the .NET name parsers: assembly names composed from their parts
// and type names composed from a type text and an assembly, written back as
// the full names the engine composes, with the spacing and case a caller may
// send.
#include <memory>
#include <string>

#include "SeedCorpus.h"
#include "dotnet/DNAssemblyName.h"
#include "dotnet/DNTypeName.h"

namespace {

struct AssemblyParts {
    char const* name;
    char const* version;
    char const* culture;
    char const* token;
};

AssemblyParts const kAssemblies[] = {
    {"mscorlib", "4.0.0.0", "neutral", "b77a5c561934e089"},
    {"System.Data", "2.0", nullptr, nullptr},
    {"My.Assembly", "1.2.3", "en-US", "null"},
    {"a", nullptr, nullptr, "0123456789abcdef"},
    {"Lib", "65535.65535.65535.65535", "de", nullptr},
};

char const* const kTypeTexts[] = {
    "System.String",
    "Int32",
    ("System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
     "PublicKeyToken=b77a5c561934e089]]"),
    "Outer+Inner",
    "N.S.Dictionary`2[System.String,System.Object]",
    "System.Int32[]",
};

// Texts as callers write them, which the composed names do not show.
char const* const kWritten[] = {
    "  mscorlib ,Version=4.0.0.0,Culture=neutral,PublicKeyToken=b77a5c561934e089  ",
    "Name, culture=NEUTRAL, publickeytoken=NULL, version=1.0",
    "Name, Version=, Culture=",
    "Name, Unknown=x, Version=1.0.0.0",
    "Name, NoPair",
    "Name,",
};

std::string Composed(AssemblyParts const& p) {
    DNAssemblyName* made = nullptr;
    if (CreateDNAssemblyName(p.name, p.version, p.culture, p.token, &made) != mgNoErr)
        return {};
    std::unique_ptr<DNAssemblyName> const held(made);
    return made->GetFullName();
}

std::string Composed(char const* typeText, std::string const& assembly) {
    DNTypeName* made = nullptr;
    if (CreateDNTypeName(typeText, assembly.c_str(), &made) != mgNoErr)
        return {};
    std::unique_ptr<DNTypeName> const held(made);
    return made->GetFullName();
}

}  // namespace

void WriteDotNetSeeds(SeedCorpus& corpus) {
    int n = 0;
    for (AssemblyParts const& p : kAssemblies) {
        std::string const assembly = Composed(p);
        corpus.Add("DNAssemblyNameFuzz", "composed" + std::to_string(n), BytesOf(assembly));
        int t = 0;
        for (char const* type : kTypeTexts) {
            // A generic type with a long assembly is beyond the longest type name.
            std::string const full = Composed(type, assembly);
            if (!full.empty())
                corpus.Add("DNTypeNameFuzz", "composed" + std::to_string(n) + "-" + std::to_string(t), BytesOf(full));
            ++t;
        }
        ++n;
    }
    n = 0;
    for (char const* text : kWritten) {
        corpus.Add("DNAssemblyNameFuzz", "written" + std::to_string(n), BytesOf(text));
        corpus.Add("DNTypeNameFuzz", "written" + std::to_string(n++), BytesOf(std::string("T.Type, ") + text));
    }
    corpus.Add("DNTypeNameFuzz", "no-assembly", BytesOf("System.String"));
    corpus.Add("DNTypeNameFuzz", "longest", BytesOf(std::string(240, 'T') + ", a"));
}
