/*
 * Builds, copies and searches type references; each owns its assembly reference, type name, inner
 * reference and arguments, so a constructed type forms a tree. Trees come from a class-information
 * record through the recursive public constructor, or from another tree through CloneDNTypeRef.
 * The creators check their arguments and meet in DNTypeRef::Create, which loads, names and binds
 * in that order. Missing creator arguments come back as mgArgErr, while later failures are thrown
 * as ZBExcept. New parts pass into a unique_ptr once made, so a throw releases what was built so
 * far.
 */
#include "dotnet/DNTypeRef.h"

#include <new>

#include "manager/format/ZBExcept.h"

namespace {

constexpr char kSource[] = "dotnet/DNTypeRef";
constexpr char kOutOfMemory[] = "Out of Memory";

// The line is the caller's __LINE__, so the exception points at the step that failed and not at
// this helper.
[[noreturn]] void Raise(MgErr err, char const* detail, int line) {
    throw ZBExcept(err, detail, kSource, line);
}

// The object made, or (2, "Out of Memory") raised for null.
template <typename T>
T* Made(T* p, int line) {
    if (!p)
        Raise(mFullErr, kOutOfMemory, line);
    return p;
}

}  // namespace

DNTypeRef::DNTypeRef(ZBClassInfo const* info) {
    if (!info)
        Raise(mgArgErr, "ZBClassInfo argument is NULL", __LINE__);
    m_flags = info->flags;
    DNAssemblyRef* assembly = nullptr;
    if (MgErr err = ParseDNAssemblyRef(info->assemblyName, info->assemblyPath, &assembly))
        Raise(err, "Error creating assembly ref", __LINE__);
    m_assembly.reset(assembly);
    m_assembly->m_loaded = 1;
    DNTypeName* typeName = nullptr;
    // The name is built on the assembly's parsed name, so m_assembly must be set before this step.
    if (MgErr err = CreateDNTypeNameWithAssembly(info->typeName, m_assembly->GetName(), &typeName))
        Raise(err, "Error creating Type name", __LINE__);
    m_typeName.reset(typeName);
    // The nothrow form covers the allocation alone: a ZBExcept raised while the nested record is
    // read still passes through, and the members set so far are released.
    if (info->inner)
        m_inner.reset(Made(new (std::nothrow) DNTypeRef(info->inner), __LINE__));
    if (info->argCount == 0)
        return;
    // Cast to size_t, -1 would become the largest size, and resize would throw std::length_error,
    // which the handler below does not catch.
    if (info->argCount < 0)  // no array of that many
        Raise(mFullErr, kOutOfMemory, __LINE__);
    try {
        m_args.resize(static_cast<std::size_t>(info->argCount));
    } catch (std::bad_alloc const&) {
        Raise(mFullErr, kOutOfMemory, __LINE__);
    }
    // A null args array or a null entry reaches the constructor as a null record and raises
    // mgArgErr there: argCount 2 with args null fails at argument 0.
    for (std::size_t i = 0; i < m_args.size(); ++i)
        m_args[i].reset(Made(new (std::nothrow) DNTypeRef(info->args ? info->args[i] : nullptr), __LINE__));
}

// The sign is tested before the cast. With two arguments, 0 and 1 give a reference, -1 and 2 give
// null.
DNTypeRef const* DNTypeRef::GetArg(int32_t i) const {
    return i >= 0 && i < GetArgCount() ? m_args[static_cast<std::size_t>(i)].get() : nullptr;
}

// The inner reference and the arguments take no part, so two constructed types that differ only
// there still match.
int32_t DNTypeRef::Matches(DNTypeRef const* other, int32_t strict) const {
    return other ? m_typeName->Matches(other->m_typeName.get(), strict) : 0;
}

int32_t DNTypeRef::Compare(DNTypeRef const* other) const {
    return other ? m_typeName->Compare(other->m_typeName.get()) : -1;
}

// Descends this tree but not the other's. If X has argument Y and Y has argument Z, X refers to Z
// through Y, while a Z without parts of its own does not refer to X unless their names match.
int32_t DNTypeRef::RefersTo(DNTypeRef const* other) const {
    if (!other)
        return 0;
    if (m_typeName->Matches(other->m_typeName.get(), 0) || (m_inner && m_inner->RefersTo(other)))
        return 1;
    for (auto const& arg : m_args)
        if (arg && arg->RefersTo(other))
            return 1;
    return 0;
}

// Needs one of madeAssembly and givenAssembly, and one of typeName and typeText; the creators see
// to that. Loading comes first, so an assembly that can't be loaded is reported before the type is
// named.
MgErr DNTypeRef::Create(std::unique_ptr<DNAssemblyRef> madeAssembly, DNAssemblyRef const* givenAssembly,
                        DNTypeName const* typeName, char const* typeText, DNTypeRef** out) {
    std::unique_ptr<DNTypeRef> made(Made(new (std::nothrow) DNTypeRef, __LINE__));
    void* loaded = nullptr;
    DNAssemblyRef const* toLoad = madeAssembly ? madeAssembly.get() : givenAssembly;
    if (MgErr err = toLoad->GetLoadedAssembly(&loaded))
        Raise(err, "Error loading assembly", __LINE__);
    // A made assembly changes owner, while a given one stays the caller's and is cloned. This must
    // precede the naming below, which reads the name from made->m_assembly.
    made->m_assembly = madeAssembly ? std::move(madeAssembly)
                                    : std::unique_ptr<DNAssemblyRef>(Made(CloneDNAssemblyRef(givenAssembly), __LINE__));
    if (typeName) {
        made->m_typeName.reset(Made(CloneDNTypeName(typeName), __LINE__));
    } else {
        DNTypeName* named = nullptr;
        if (MgErr err = CreateDNTypeNameWithAssembly(typeText, made->m_assembly->GetName(), &named))
            Raise(err, "Error creating Type name", __LINE__);
        made->m_typeName.reset(named);
    }
    // The bind answers mgNotSupported, so the raise ends the call, made is released and *out keeps
    // its old value. The message follows the source of the name: a given DNTypeName yields "Type
    // ref", a text yields "Type name".
    if (MgErr err = InitDNTypeRef(made.get()))
        Raise(err, typeName ? "Error initializing Type ref" : "Error initializing Type name", __LINE__);
    *out = made.release();
    return mgNoErr;
}

MgErr CreateDNTypeRef(DNTypeName const* typeName, DNAssemblyRef const* assembly, DNTypeRef** out) {
    if (!typeName || !assembly || !out)
        return mgArgErr;
    return DNTypeRef::Create(nullptr, assembly, typeName, nullptr, out);
}

MgErr CreateDNTypeRefFromText(char const* typeText, DNAssemblyRef const* assembly, DNTypeRef** out) {
    if (!typeText || !assembly || !out)
        return mgArgErr;
    return DNTypeRef::Create(nullptr, assembly, nullptr, typeText, out);
}

MgErr CreateDNTypeRefFromName(DNTypeName const* typeName, char const* assemblyPath, DNTypeRef** out) {
    if (!typeName || !out)
        return mgArgErr;
    DNAssemblyRef* assembly = nullptr;
    if (MgErr err = CreateDNAssemblyRef(typeName->GetAssembly(), assemblyPath, &assembly))
        Raise(err, "Error creating assembly ref", __LINE__);
    return DNTypeRef::Create(std::unique_ptr<DNAssemblyRef>(assembly), nullptr, typeName, nullptr, out);
}

MgErr CreateDNTypeRefFromName(DNTypeName const* typeName, DNTypeRef** out) {
    return CreateDNTypeRefFromName(typeName, nullptr, out);
}

// assemblyText is not checked here: it goes to ParseDNAssemblyRef as given, and a failure there is
// raised, not returned.
MgErr CreateDNTypeRefFromStrings(char const* typeText, char const* assemblyText, char const* assemblyPath,
                                 DNTypeRef** out) {
    if (!typeText || !out)
        return mgArgErr;
    DNAssemblyRef* assembly = nullptr;
    if (MgErr err = ParseDNAssemblyRef(assemblyText, assemblyPath, &assembly))
        Raise(err, "Error creating assembly ref", __LINE__);
    return DNTypeRef::Create(std::unique_ptr<DNAssemblyRef>(assembly), nullptr, nullptr, typeText, out);
}

DNTypeRef* CloneDNTypeRef(DNTypeRef const* source) {
    if (!source)
        return nullptr;
    std::unique_ptr<DNTypeRef> copy(Made(new (std::nothrow) DNTypeRef, __LINE__));
    if (source->m_assembly)
        copy->m_assembly.reset(Made(CloneDNAssemblyRef(source->m_assembly.get()), __LINE__));
    if (source->m_typeName)
        copy->m_typeName.reset(Made(CloneDNTypeName(source->m_typeName.get()), __LINE__));
    // A null result here means the source has no inner reference, since a failed copy raises; so
    // Made must not wrap this call. The same holds for the arguments below.
    copy->m_inner.reset(CloneDNTypeRef(source->m_inner.get()));
    try {
        copy->m_args.resize(source->m_args.size());
    } catch (std::bad_alloc const&) {
        Raise(mFullErr, kOutOfMemory, __LINE__);
    }
    for (std::size_t i = 0; i < source->m_args.size(); ++i)
        copy->m_args[i].reset(CloneDNTypeRef(source->m_args[i].get()));
    copy->m_flags = source->m_flags;
    return copy.release();
}

MgErr InitDNTypeRef(DNTypeRef*) {
    return mgNotSupported;
}
