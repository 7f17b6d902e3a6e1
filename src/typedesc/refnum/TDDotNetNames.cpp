/*
 * Wraps .NET name records in owning objects that create, read, compare and delete them through a
 * table of service functions. Each type info keeps the table beside its record, and a null record
 * marks it empty, in which case no method calls through the table.
 */
#include "typedesc/refnum/TDDotNetNames.h"

#include "typedesc/core/descriptor/TDServices.h"

TDDotNetNameServices const* TDDotNetNames() {
    return GetTDServices().dotNetNames;
}

TDDotNetTypeInfo& TDDotNetTypeInfo::operator=(TDDotNetTypeInfo&& other) noexcept {
    if (this != &other) {
        // The old record goes back through its own table before m_names is replaced. Clearing the
        // source's record afterwards keeps it from being deleted twice.
        Reset();
        m_names = other.m_names;
        m_record = other.m_record;
        other.m_record = nullptr;
    }
    return *this;
}

TDDotNetTypeInfo TDDotNetTypeInfo::Copy() const {
    if (!m_record)
        return TDDotNetTypeInfo();
    return TDDotNetTypeInfo(m_names, m_names->copyTypeName(m_record));
}

void TDDotNetTypeInfo::Reset() {
    if (m_record)
        m_names->deleteTypeName(m_record);
    m_record = nullptr;
}

char const* TDDotNetTypeInfo::QualifiedName() const {
    return m_record ? m_names->qualifiedName(m_record) : "";
}

char const* TDDotNetTypeInfo::TypeText() const {
    return m_record ? m_names->typeText(m_record) : "";
}

DNAssemblyName const* TDDotNetTypeInfo::Assembly() const {
    return m_record ? m_names->assemblyOf(m_record) : nullptr;
}

char const* TDDotNetTypeInfo::AssemblyFullName() const {
    DNAssemblyName const* const assembly = Assembly();
    return assembly ? m_names->assemblyFullName(assembly) : "";
}

bool TDDotNetTypeInfo::Equals(TDDotNetTypeInfo const& other) const {
    // An empty info equals nothing, not even another empty one.
    return m_record && other.m_record && m_names->typeNamesEqual(m_record, other.m_record, 0);
}

int32_t TDDotNetTypeInfo::Compare(TDDotNetTypeInfo const& other) const {
    return m_record ? m_names->compareTypeNames(m_record, other.m_record) : -1;
}

TDDotNetAssembly::TDDotNetAssembly(char const* text, bool* refused) : m_names(TDDotNetNames()) {
    *refused = false;
    if (!text)
        return;
    m_err = m_names ? m_names->parseAssemblyName(text, &m_name, refused) : mgNotSupported;
    // A failed parse leaves no name, so the destructor deletes only a parsed one.
    if (m_err)
        m_name = nullptr;
}

TDDotNetAssembly::~TDDotNetAssembly() {
    if (m_name)
        m_names->deleteAssemblyName(m_name);
}
