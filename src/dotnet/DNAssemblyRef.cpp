#include "dotnet/DNAssemblyRef.h"

#include <new>

#include "manager/format/ZBExcept.h"
#include "manager/path/PathText.h"
#include "manager/text/StringLStr.h"

namespace {

constexpr char kSource[] = "dotnet/DNAssemblyRef";

[[noreturn]] void RaiseOutOfMemory(int line) {
    throw ZBExcept(mFullErr, "Out of Memory", kSource, line);
}

// The text of a path in a block of its own; empty when there is no path.
MgErr PathText(Path path, DNText* text) {
    if (!path)
        return mgNoErr;
    char* block = nullptr;
    MgErr const err = FPathToCStrPtr(path, &block);
    if (!err)
        text->Adopt(block);
    return err;
}

}  // namespace

MgErr DNAssemblyRef::GetLoadedAssembly(void** assembly) const {
    if (!assembly)
        return mgArgErr;
    return m_loaded ? mgNoErr : mgNotSupported;
}

MgErr DNAssemblyRef::Make(std::unique_ptr<DNAssemblyName> name, char const* path, DNAssemblyRef** out) {
    std::unique_ptr<DNAssemblyRef> made(new (std::nothrow) DNAssemblyRef);
    if (!made || (path && !made->m_path.Assign(path)))
        RaiseOutOfMemory(__LINE__);
    made->m_name = std::move(name);
    *out = made.release();
    return mgNoErr;
}

MgErr CreateDNAssemblyRef(DNAssemblyName const* name, char const* path, DNAssemblyRef** out) {
    if (!out)
        return mgArgErr;
    std::unique_ptr<DNAssemblyName> copy(CloneDNAssemblyName(name));
    if (name && !copy)
        RaiseOutOfMemory(__LINE__);
    return DNAssemblyRef::Make(std::move(copy), path, out);
}

MgErr ParseDNAssemblyRef(char const* nameText, char const* path, DNAssemblyRef** out) {
    if (!out)
        return mgArgErr;
    DNAssemblyName* name = nullptr;
    if (nameText) {
        if (MgErr err = ParseDNAssemblyName(nameText, &name))
            throw ZBExcept(err, "Error creating assembly name", kSource, __LINE__);
    }
    return DNAssemblyRef::Make(std::unique_ptr<DNAssemblyName>(name), path, out);
}

MgErr CreateDNAssemblyRefFromLStr(LStrHandle nameText, Path path, DNAssemblyRef** out) {
    DNText name;
    if (nameText && !name.Assign({reinterpret_cast<char const*>(LStrBuf(*nameText)),
                                  static_cast<std::size_t>(LHStrLen(nameText))}))
        return mFullErr;
    DNText pathText;
    if (MgErr err = PathText(path, &pathText))
        return err;
    return ParseDNAssemblyRef(name.Get(), pathText.Get(), out);
}

DNAssemblyRef* CloneDNAssemblyRef(DNAssemblyRef const* source) {
    if (!source)
        return nullptr;
    std::unique_ptr<DNAssemblyRef> copy(new (std::nothrow) DNAssemblyRef);
    if (!copy || !copy->m_path.AssignCopy(source->m_path))
        return nullptr;
    if (source->m_name) {
        copy->m_name.reset(CloneDNAssemblyName(source->m_name.get()));
        if (!copy->m_name)
            return nullptr;
    }
    copy->m_loaded = source->m_loaded;
    return copy.release();
}

MgErr DNAssemblyNameFromFile(char const* file, DNAssemblyName** out) {
    if (!file || !*file || !out)
        return mgArgErr;
    return mgNotSupported;
}

MgErr DNAssemblyNameFromPath(Path path, DNAssemblyName** out) {
    if (!out)
        return mgArgErr;
    DNText text;
    if (MgErr err = PathText(path, &text))
        return err;
    return DNAssemblyNameFromFile(text.Get(), out);
}

MgErr DNAssemblyList::Init(DNAssemblyListRec const* record) {
    if (!m_refs.empty() || !record || record->count < 1)
        return mgArgErr;
    try {
        m_refs.resize(static_cast<std::size_t>(record->count));
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    m_count = record->count;
    DNAssemblyPair const* pairs = reinterpret_cast<DNAssemblyPair const*>(
        reinterpret_cast<char const*>(record) + offsetof(DNAssemblyListRec, pairs));
    for (int32_t i = 0; i < m_count; ++i) {
        DNAssemblyRef* ref = nullptr;
        if (MgErr err = ParseDNAssemblyRef(pairs[i].name, pairs[i].path, &ref)) {
            m_refs.clear();
            m_count = 0;
            return err;
        }
        m_refs[static_cast<std::size_t>(i)].reset(ref);
    }
    return mgNoErr;
}

DNAssemblyRef* DNAssemblyList::GetAssembly(int32_t index) const {
    return index >= 0 && index < m_count ? m_refs[static_cast<std::size_t>(index)].get() : nullptr;
}
