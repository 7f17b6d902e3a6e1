// Stub handles: named placeholder items of a plug-in node. No stub kind but
// 0 (none) exists on this target, so every stub handle is empty.
#pragma once

#include <cstdint>
#include <vector>

#include "gfactory/GPrototype.h"

class ImplGStub;

enum GSEnum : int32_t { kGStubNone = 0 };

class GStub : public GPrototype, public GSharedRep<ImplGStub> {
public:
    GStub() = default;
    explicit GStub(GSEnum kind);
    GStub(GStub const& other) = default;
    GStub& operator=(GStub const& other);
    ~GStub() override = default;

    ImplGPrototype* GetRep() const override;
    void CloneRepIfNeeded() override;

    // 0 and null for an empty handle.
    GSEnum GetKind() const;
    char const* GetTag() const;

    // Null for 0 without a report, for any other kind after "invalid GSEnum".
    static ImplGStub* StubFactory(GSEnum kind);
    // The vector holds handles for first..last (none when last < first); 0.
    static int32_t FillStubVector(std::vector<GStub>& stubs, GSEnum first, GSEnum last);
};

class ImplGStub : public ImplGPrototype {
public:
    ImplGStub(GSEnum kind, char const* name, int32_t resId, int32_t firstKind)
        : ImplGPrototype(kind, name, resId, firstKind), m_kind(kind) {}

    virtual GSEnum GetKind() const { return m_kind; }
    // The tag key under which a stub item's name is stored.
    virtual char const* GetTag() const { return "QL.GStubItem.Name"; }

private:
    GSEnum m_kind;
};

class GFolderStub : public ImplGStub {
public:
    using ImplGStub::ImplGStub;
};

class GTemplatizedStub : public ImplGStub {
public:
    using ImplGStub::ImplGStub;
};
