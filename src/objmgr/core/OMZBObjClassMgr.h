// The class manager of the engine's own objects (kind-8 ids): one class per
// record of the object class table, linked to its parent record, and
// classes built on demand for VI interface types and strictly typed control
// references. Classes of ids with a class-name path are external classes
// with a use count.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "manager/report/LStr.h"
#include "objmgr/core/OMClassMgr.h"

struct RsrcFile_t;

class OMZBClass : public OMClass {
public:
    // Visible when available and, for a strictly typed control reference,
    // only of class 71.
    bool IsClassVisible() const override;
    // Not hidden on this target.
    bool IsClassAvailable() const override;

protected:
    ~OMZBClass() override = default;
};

class OMZBExternalClass final : public OMZBClass {
public:
    // The new use count.
    int32_t AddUse();
    // The new use count; at 0 the children are given a release of use each,
    // from the last to the first, and the class leaves its manager.
    int32_t ReleaseUse();

private:
    ~OMZBExternalClass() override = default;
    std::atomic<int32_t> m_uses{1};
};

class OMZBObjClassMgr final : public OMClassMgr {
public:
    OMZBObjClassMgr() = default;
    ~OMZBObjClassMgr() override;

    // Builds the classes of the table once; 0 when done already.
    MgErr Init() override;
    bool EqualsKind(short kind) override { return kind == 8; }
    bool ProviderExists(TDROMId const&) override { return true; }
    bool LinkerMgrExists() override { return true; }
    MgErr AddClass(TDROMId const& id, unsigned char const* a, unsigned char const* b,
                   unsigned char const* c) override;
    OMLinkerMgr* CreateLinkerMgr() override;
    MgErr CreateCacheForId(TDROMId const& id) override;

    // The id kept for a table record; null outside the table.
    TDROMId TableId(int32_t record) const;

private:
    MgErr InitRecord(int32_t record);
    MgErr BuildStrictControlClass(TDROMId const& id);

    bool m_initDone = false;
    std::vector<TDROMId> m_ids;
};

// The next VI interface type name into the Pascal-string buffer; nothing
// for a null buffer.
void GetUniqueVITypeName(unsigned char* buffer);
// The "STRG" resource of that id, detached from its file, into *out as a
// long string; the read's error or the detach's (*out null then); 1 for a
// null out (reported) or a stored count beyond the resource's bytes.
MgErr LStrFromSTRGRes(RsrcFile_t* file, int32_t id, LStrHandle* out);
// Appends to *text the reasons why the property (or method) of the class is
// restricted, when there are any.
void DescribeRestrictions(int32_t classId, int32_t selector, uint32_t flags, LStrHandle text, bool isProperty);
