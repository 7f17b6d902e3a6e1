// The classes of the tag-list family, by the kinds they serve.
#pragma once

#include "IO/tags/TagList.h"

inline constexpr int32_t kOpenSessionGlyph = 1123;

// Lists of instrument sessions: grouped and sorted without the session bits.
class SessionEnabledTagList : public TagList {
public:
    using TagList::TagList;

protected:
    uint32_t GroupKey(uint32_t flags) const override { return flags & 0xFFFCFFFF; }
    uint32_t SortKey(uint32_t flags) const override { return flags & 0xFFFCF000; }
    TagSpecialItems EndItems() const override;
};

// Kind 4: the VISA resources a search finds and the open VISA sessions.
class VISATagList : public SessionEnabledTagList {
public:
    using SessionEnabledTagList::SessionEnabledTagList;
    int32_t Master_Update(CompatibilityTagInfo const& request) override;
    int32_t GetGlyph(TagRec const* rec, int32_t kind) const override;
};

// Kind 3: lists nothing; names compare exactly.
class IVITagList : public SessionEnabledTagList {
public:
    using SessionEnabledTagList::SessionEnabledTagList;
    int32_t Master_Update(CompatibilityTagInfo const&) override { return 0; }
    int32_t Filter_AddTo(int32_t, CompatibilityTagInfo const&, int32_t) override { return 0; }
    int32_t GetGlyph(TagRec const* rec, int32_t kind) const override;

protected:
    bool NamesMatch(LStrHandle a, LStrHandle b) const override;
};

// Kind 22: the open VISA sessions, every one listed.
class SessionTagList : public SessionEnabledTagList {
public:
    using SessionEnabledTagList::SessionEnabledTagList;
    int32_t Master_Update(CompatibilityTagInfo const& request) override;
    int32_t Filter_AddTo(int32_t, CompatibilityTagInfo const&, int32_t) override { return 1; }

protected:
    TagSpecialItems EndItems() const override { return {}; }
};

// The lists that begin with the special items 2 and -1.
class ChannelTagList : public TagList {
public:
    using TagList::TagList;

protected:
    TagSpecialItems BeginItems() const override;
};

// Kinds 9 to 13 and 15.
class SAMPLIXTagList : public ChannelTagList {
public:
    using ChannelTagList::ChannelTagList;
    int32_t Master_Update(CompatibilityTagInfo const&) override { return 0; }
    int32_t GetGlyph(TagRec const* rec, int32_t kind) const override;
};

// Kind 14.
class SAMPLIXPhysChanTagList : public SAMPLIXTagList {
public:
    using SAMPLIXTagList::SAMPLIXTagList;
    int32_t Filter_AddTo(int32_t position, CompatibilityTagInfo const& request, int32_t showAll) override;
};

// Kind 16: a record's device string lists the devices it switches.
class SAMPLIXSwitchTagList : public SAMPLIXTagList {
public:
    using SAMPLIXTagList::SAMPLIXTagList;
    int32_t Filter_AddTo(int32_t position, CompatibilityTagInfo const& request, int32_t showAll) override;
};

// Kind 2.
class OldDaqTagList : public ChannelTagList {
public:
    using ChannelTagList::ChannelTagList;
    int32_t Master_Update(CompatibilityTagInfo const&) override { return 0; }
    int32_t Filter_AddTo(int32_t position, CompatibilityTagInfo const& request, int32_t showAll) override;
};

// Kind 7: one list per type class.
class XJTagList : public ChannelTagList {
public:
    using ChannelTagList::ChannelTagList;
    int32_t Master_Update(CompatibilityTagInfo const&) override { return 0; }
    int32_t Filter_AddTo(int32_t position, CompatibilityTagInfo const& request, int32_t showAll) override;
};

// Kind 8: its master counts as changed at every update.
class MotionTagList : public ChannelTagList {
public:
    using ChannelTagList::ChannelTagList;
    int32_t Master_Update(CompatibilityTagInfo const&) override { return 1; }
    int32_t Filter_AddTo(int32_t position, CompatibilityTagInfo const& request, int32_t showAll) override;
};

// The device list of a switch record holds the device: comma-separated
// names, each compared whole and exactly.
bool TagDeviceListHolds(char const* list, char const* device);
