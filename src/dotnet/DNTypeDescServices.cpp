#include "dotnet/DNTypeDescServices.h"

#include "dotnet/DNAssemblyName.h"
#include "dotnet/DNTypeName.h"
#include "manager/format/ZBExcept.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDDotNetNames.h"

namespace {

// The parse, its exception turned into its code with *refused set.
template <class Parse>
MgErr Guarded(bool* refused, Parse parse) {
    *refused = false;
    try {
        return parse();
    } catch (ZBExcept const& e) {
        *refused = true;
        return e.err() ? e.err() : mgArgErr;
    }
}

TDDotNetNameServices const kNames{
    .makeTypeName = [](char const* typeName, char const* assembly, DNTypeName** out, bool* refused) {
        return Guarded(refused, [&] { return MakeDNTypeName(typeName, assembly, out); });
    },
    .makeTypeNameFrom = [](char const* typeName, DNAssemblyName const* assembly, DNTypeName** out) {
        return MakeDNTypeName(typeName, assembly, out);
    },
    .parseTypeName = [](char const* text, DNTypeName** out, bool* refused) {
        return Guarded(refused, [&] { return ParseDNTypeName(text, out); });
    },
    .parseAssemblyName = [](char const* text, DNAssemblyName** out, bool* refused) {
        return Guarded(refused, [&] { return ParseDNAssemblyName(text, out); });
    },
    .copyTypeName = CopyDNTypeName,
    .deleteTypeName = [](DNTypeName* name) { delete name; },
    .deleteAssemblyName = [](DNAssemblyName* name) { delete name; },
    .typeNamesEqual = DNTypeNameEqual,
    .compareTypeNames = DNTypeNameCompare,
    .qualifiedName = [](DNTypeName const* name) { return name->GetFullName(); },
    .typeText = [](DNTypeName const* name) { return name->GetTypeName(); },
    .assemblyOf = [](DNTypeName const* name) { return name->GetAssembly(); },
    .assemblyFullName = [](DNAssemblyName const* name) { return name->GetFullName(); },
};

}  // namespace

void InstallDotNetTDServices() {
    GetTDServices().dotNetNames = &kNames;
}
