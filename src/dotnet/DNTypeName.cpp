#include "dotnet/DNTypeName.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "manager/format/ZBExcept.h"

namespace {

constexpr char kSource[] = "dotnet/DNTypeName";
constexpr char kArityMark = '`';

}  // namespace

MgErr SplitDNTypeNameText(DNTypeName& typeName, char const* text) {
    if (!text || !*text)
        return mgArgErr;
    std::string_view const all(text);
    std::size_t const lastBracket = all.rfind(']');
    std::size_t const comma = all.find(',', lastBracket == std::string_view::npos ? 0 : lastBracket);
    std::string_view const typePart = TrimmedDNText(all.substr(0, comma));
    DNText type;
    if ((comma == std::string_view::npos || !typePart.empty()) && !type.Assign(typePart))
        return mFullErr;
    std::unique_ptr<DNAssemblyName> assembly;
    if (comma != std::string_view::npos) {
        DNText assemblyText;
        if (!assemblyText.Assign(TrimmedDNText(all.substr(comma + 1))))
            return mFullErr;
        if (!assemblyText.Empty()) {
            DNAssemblyName* parsed = nullptr;
            if (MgErr err = ParseDNAssemblyName(assemblyText.Get(), &parsed))
                return err;
            assembly.reset(parsed);
        }
    }
    typeName.m_typeName = std::move(type);
    typeName.m_assembly = std::move(assembly);
    return mgNoErr;
}

MgErr SplitDNNamespace(DNTypeName& typeName) {
    std::string_view const type = typeName.m_typeName.View();
    if (type.empty())
        return mgArgErr;
    std::size_t const end = std::min(type.find(kArityMark), type.size());
    std::size_t const dot = type.substr(0, end).rfind('.');
    DNText nameSpace;
    DNText name;
    bool const split = dot == std::string_view::npos
                           ? name.Assign(type)
                           : nameSpace.Assign(type.substr(0, dot)) && name.Assign(type.substr(dot + 1, end - dot - 1));
    if (!split)
        return mFullErr;
    typeName.m_namespace = std::move(nameSpace);
    typeName.m_name = std::move(name);
    return mgNoErr;
}

MgErr ParseDNTypeName(char const* text, DNTypeName** out) {
    if (!text || !out || !*text || std::strlen(text) > kDNMaxTypeText)
        return mgArgErr;
    std::unique_ptr<DNTypeName> made(new (std::nothrow) DNTypeName);
    if (!made)
        throw ZBExcept(mFullErr, "Out of Memory", kSource, __LINE__);
    if (MgErr err = SplitDNTypeNameText(*made, text))
        throw ZBExcept(err, "Error parsing FQN Type name", kSource, __LINE__);
    if (MgErr err = SplitDNNamespace(*made))
        throw ZBExcept(err, "Error parsing Type name", kSource, __LINE__);
    if (!made->m_fullName.Assign(TrimmedDNText(text)))
        throw ZBExcept(mFullErr, "Out of Memory", kSource, __LINE__);
    if (!made->m_assembly || made->m_typeName.Empty())
        return mgArgErr;
    *out = made.release();
    return mgNoErr;
}

MgErr CreateDNTypeName(char const* typeText, char const* assemblyText, DNTypeName** out) {
    if (!typeText || !*typeText || !assemblyText || !*assemblyText || !out ||
        std::strlen(typeText) + std::strlen(assemblyText) + 2 > kDNMaxTypeText)
        return mgArgErr;
    std::unique_ptr<DNTypeName> made(new (std::nothrow) DNTypeName);
    if (!made)
        return mFullErr;
    DNAssemblyName* assembly = nullptr;
    if (MgErr err = ParseDNAssemblyName(assemblyText, &assembly))
        return err;
    made->m_assembly.reset(assembly);
    if (MgErr err = made->Finish(typeText, assemblyText))
        return err;
    *out = made.release();
    return mgNoErr;
}

MgErr CreateDNTypeNameWithAssembly(char const* typeText, DNAssemblyName const* assembly, DNTypeName** out) {
    if (!typeText || !*typeText || !assembly || !out ||
        std::strlen(typeText) + std::strlen(assembly->GetFullName()) + 2 > kDNMaxTypeText)
        return mgArgErr;
    std::unique_ptr<DNTypeName> made(new (std::nothrow) DNTypeName);
    if (!made)
        return mFullErr;
    made->m_assembly.reset(CloneDNAssemblyName(assembly));
    if (!made->m_assembly)
        return mFullErr;
    if (MgErr err = made->Finish(typeText, assembly->GetFullName()))
        return err;
    *out = made.release();
    return mgNoErr;
}

DNTypeName* CloneDNTypeName(DNTypeName const* source) {
    if (!source)
        return nullptr;
    std::unique_ptr<DNTypeName> copy(new (std::nothrow) DNTypeName);
    if (!copy || !copy->m_fullName.AssignCopy(source->m_fullName) || !copy->m_typeName.AssignCopy(source->m_typeName) ||
        !copy->m_namespace.AssignCopy(source->m_namespace) || !copy->m_name.AssignCopy(source->m_name))
        return nullptr;
    if (source->m_assembly) {
        copy->m_assembly.reset(CloneDNAssemblyName(source->m_assembly.get()));
        if (!copy->m_assembly)
            return nullptr;
    }
    return copy.release();
}

DNTypeName* MakeByRefDNTypeName(DNTypeName const* source) {
    DNText byRef;
    if (!source || !byRef.AssignJoined({source->GetTypeName(), "&"}))
        return nullptr;
    DNTypeName* made = nullptr;
    return CreateDNTypeNameWithAssembly(byRef.Get(), source->GetAssembly(), &made) ? nullptr : made;
}

int32_t DNTypeName::Matches(DNTypeName const* other, int32_t strict) const {
    return other && m_assembly->Matches(other->m_assembly.get(), strict) &&
           std::strcmp(GetTypeName(), other->GetTypeName()) == 0;
}

int32_t DNTypeName::Compare(DNTypeName const* other) const {
    if (!other)
        return -1;
    if (int32_t const assemblies = m_assembly->Compare(other->m_assembly.get()))
        return assemblies;
    int32_t const types = std::strcmp(GetTypeName(), other->GetTypeName());
    return types == 0 ? 0 : types > 0 ? -1 : 1;
}

MgErr DNTypeName::Finish(char const* typeText, std::string_view assemblyText) {
    if (!m_typeName.Assign(typeText))
        return mFullErr;
    if (MgErr err = SplitDNNamespace(*this))
        return err;
    return m_fullName.AssignJoined({typeText, ", ", assemblyText}) ? mgNoErr : mFullErr;
}


MgErr MakeDNTypeName(char const* typeName, char const* assemblyName, DNTypeName** out) {
    return CreateDNTypeName(typeName, assemblyName, out);
}

MgErr MakeDNTypeName(char const* typeName, DNAssemblyName const* assembly, DNTypeName** out) {
    return CreateDNTypeNameWithAssembly(typeName, assembly, out);
}

DNTypeName* CopyDNTypeName(DNTypeName const* source) {
    return CloneDNTypeName(source);
}

bool DNTypeNameEqual(DNTypeName const* a, DNTypeName const* b, int32_t mode) {
    return a && a->Matches(b, mode);
}

int32_t DNTypeNameCompare(DNTypeName const* a, DNTypeName const* b) {
    return a ? a->Compare(b) : -1;
}
