// The identity of an external resource that a VI's object classes come
// from (an ActiveX type library, a .NET assembly): its name, its path and
// the data-space offsets of the places that use it.
#pragma once

#include <cstdint>

#include "dotnet/DNAssemblyName.h"
#include "linker/refs/ResourceLinkSaveInfo.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/GenericList.h"
#include "manager/text/StringCPStr.h"

class LoadState;
class ZBDataReader;

class OMLinkIdentInfo {
public:
    OMLinkIdentInfo() = default;
    // Each given one through its setter.
    OMLinkIdentInfo(unsigned char const* name, Path_t** path);
    OMLinkIdentInfo(OMLinkIdentInfo const&) = delete;
    OMLinkIdentInfo& operator=(OMLinkIdentInfo const&) = delete;
    virtual ~OMLinkIdentInfo();

    virtual bool Equal(OMLinkIdentInfo const* other) const = 0;
    // An offset record's names, path and offsets; its error leaves this
    // unchanged. Failed copies are not reported.
    virtual MgErr UnFlatten(ZBDataReader* reader);
    // Offsets keep the values they were read with.
    virtual void MapOffsets(LoadState const&) {}
    // The last name segment; null without one.
    virtual unsigned char const* GetIdentityName() const;
    // The name becomes the only segment.
    virtual MgErr SetIdentityName(unsigned char const* name);
    // A copy of the path (2 and none when it cannot be made).
    virtual MgErr SetIdentityPath(Path_t** path);
    virtual bool IsDotNetIdentInfo() const = 0;
    virtual bool IsActiveXIdentInfo() const = 0;

    Path_t** GetIdentityPath() const { return m_path; }
    GenericList<int32_t>& GetOffsets() { return m_offsets; }

private:
    CPStrList m_names;
    Path_t** m_path = nullptr;  // owned
    GenericList<int32_t> m_offsets;
};

class AXLinkIdentInfo final : public OMLinkIdentInfo {
public:
    bool Equal(OMLinkIdentInfo const*) const override { return false; }
    bool IsDotNetIdentInfo() const override { return false; }
    bool IsActiveXIdentInfo() const override { return true; }
};

// The constructors throw the error code (an MgErr) of a step that fails.
class DNLinkIdentInfo final : public OMLinkIdentInfo, public DNAssemblyFields {
public:
    DNLinkIdentInfo(char const* fileName, DNAssemblyName const* assemblyName, Path_t** path, uint32_t extraWord);
    DNLinkIdentInfo(DNLinkIdentInfo const& other);
    // A record without a file name throws 1.
    explicit DNLinkIdentInfo(DNLinkSaveInfo const& record);

    bool Equal(OMLinkIdentInfo const*) const override { return false; }
    bool IsDotNetIdentInfo() const override { return true; }
    bool IsActiveXIdentInfo() const override { return false; }

    // The identity name from the file name and a copy of the path, each when
    // given.
    MgErr SetIdentity(char const* fileName, Path_t** path);
    // Strictly matching assembly names, with equal paths when withPath.
    bool Matches(DNLinkIdentInfo const* other, int32_t withPath) const;

private:
    // The file name's and the assembly name's setters, their errors thrown.
    void TakeAssembly(char const* fileName, DNAssemblyName const* assemblyName);
};
