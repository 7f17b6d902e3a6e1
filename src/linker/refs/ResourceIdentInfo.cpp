/*
 * Holds what identifies an external resource: a name, an owned copy of its path, the offsets of
 * its uses and, for .NET, the assembly's file name, name and extra word. An identity is filled
 * from separate values, from another identity or from a saved record, in each case through the
 * setters, which make copies. The .NET constructors turn the errors of the assembly setters into
 * exceptions, so code creating such an identity has to catch MgErr.
 */
#include "linker/refs/ResourceIdentInfo.h"

#include "data/flatten/ZBDataReader.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "manager/text/ZbString.h"

OMLinkIdentInfo::OMLinkIdentInfo(unsigned char const* name, Path_t** path) {
    if (name)
        SetIdentityName(name);
    if (path)
        SetIdentityPath(path);
}

OMLinkIdentInfo::~OMLinkIdentInfo() {
    FDestroyPath(&m_path);
}

MgErr OMLinkIdentInfo::UnFlatten(ZBDataReader* reader) {
    OffsetLinkSaveInfo record(0);
    if (MgErr const err = record.UnFlatten(reader))
        return err;
    m_names.CopyFrom(record.m_name);
    // A record without a path leaves the path already held in place, while the names and offsets
    // are replaced.
    if (record.m_path)
        SetIdentityPath(record.m_path);
    m_offsets = record.m_offsets;
    return mgNoErr;
}

unsigned char const* OMLinkIdentInfo::GetIdentityName() const {
    int32_t const n = m_names.Count();
    return n > 0 ? m_names.Get(n - 1) : nullptr;
}

MgErr OMLinkIdentInfo::SetIdentityName(unsigned char const* name) {
    m_names.Clear();
    return m_names.Insert(name, -1);
}

MgErr OMLinkIdentInfo::SetIdentityPath(Path_t** path) {
    // The copy is made before the old path is destroyed, so the path already held here may be
    // passed in. If copying fails, the old path is gone as well and the identity has none.
    Path_t** copy = path;
    MgErr const err = FPathToPath(&copy);
    FDestroyPath(&m_path);
    m_path = err ? nullptr : copy;
    return err;
}

DNLinkIdentInfo::DNLinkIdentInfo(char const* fileName, DNAssemblyName const* assemblyName, Path_t** path,
                                 uint32_t extraWord) {
    // Has to run before SetIdentity, because AssemblyFileName returns the stored form: a fileName
    // of "Foo" becomes "Foo.dll", and that is the identity name too.
    TakeAssembly(fileName, assemblyName);
    SetExtraWord(extraWord);
    SetIdentity(AssemblyFileName(), path);
}

// The base cannot be copied, so it starts empty and is filled through its setters. The offsets of
// the other identity are not carried over.
DNLinkIdentInfo::DNLinkIdentInfo(DNLinkIdentInfo const& other) : OMLinkIdentInfo(), DNAssemblyFields() {
    if (unsigned char const* name = other.GetIdentityName())
        SetIdentityName(name);
    if (other.GetIdentityPath())
        SetIdentityPath(other.GetIdentityPath());
    TakeAssembly(other.AssemblyFileName(), other.AssemblyName());
    SetExtraWord(other.ExtraWord());
}

DNLinkIdentInfo::DNLinkIdentInfo(DNLinkSaveInfo const& record) {
    int32_t const segments = record.m_name.Count();
    if (segments > 0)
        SetIdentityName(record.m_name.Get(segments - 1));
    if (record.m_path)
        SetIdentityPath(record.m_path);
    // Throwing here is sound although the name and path are already set: the base subobjects are
    // complete, so their destructors still run.
    if (!record.AssemblyFileName())
        throw MgErr{mgArgErr};
    TakeAssembly(record.AssemblyFileName(), record.AssemblyName());
    SetExtraWord(record.ExtraWord());
}

void DNLinkIdentInfo::TakeAssembly(char const* fileName, DNAssemblyName const* assemblyName) {
    if (fileName)
        if (MgErr const err = SetAssemblyFileName(fileName))
            throw err;
    if (assemblyName)
        if (MgErr const err = SetAssemblyName(assemblyName))
            throw err;
}

MgErr DNLinkIdentInfo::SetIdentity(char const* fileName, Path_t** path) {
    MgErr err = mgNoErr;
    if (fileName) {
        unsigned char name[256] = {};
        CToPStr(fileName, name);
        err = SetIdentityName(name);
    }
    if (path) {
        MgErr const pathErr = SetIdentityPath(path);
        // The path is tried even when the name failed, and the first error is the one reported.
        if (!err)
            err = pathErr;
    }
    return err;
}

bool DNLinkIdentInfo::Matches(DNLinkIdentInfo const* other, int32_t withPath) const {
    // Identities lacking an assembly name match nothing, not even each other. Paths are compared
    // last, and only when withPath is nonzero.
    if (!other || !AssemblyName() || !other->AssemblyName())
        return false;
    if (!AssemblyName()->Matches(other->AssemblyName(), 1))
        return false;
    return !withPath || FPathCmp(GetIdentityPath(), other->GetIdentityPath()) == 0;
}
