// The provider of "VISA" and "OpenSessions": names from the tag lists, each
// entry of the attribute array a variant with the attributes "glyph", "id",
// "name" and "flag".
#pragma once

#include "IO/NameProvider.h"
#include "IO/tags/TagTypes.h"

class TagCompatibilityNameProvider final : public NameProvider {
public:
    // 0; 1 nothing new for this filter since the list changed; 5; 7 no
    // depot, filter, application or list. Without an attribute array the
    // list is brought up to date and nothing is filled.
    MgErr GetIOControlNames(ZBAppReference_t app, ConstPStr tagClass, LStrArrayHandle* names,
                            ZbVariantArrayHandle* attributes, ZbVariant* filter, int32_t flags,
                            void* context) override;
    MgErr GetIOControlAttributes(ZBAppReference_t, ConstPStr, LStrHandle, LStrArrayHandle*, ZbVariant*,
                                 void*) override {
        return mgNoErr;
    }
    void ReleasingIOControlNameList(ZBAppReference_t app, ConstPStr tagClass, void* context) override;
    void AddRef() override {}
    void ReleaseRef() override {}
};

inline constexpr unsigned char kTagAttrGlyph[] = "\005glyph";
inline constexpr unsigned char kTagAttrId[] = "\002id";
inline constexpr unsigned char kTagAttrName[] = "\004name";
inline constexpr unsigned char kTagAttrFlag[] = "\004flag";
inline constexpr uint32_t kTagAttrFlagValue = 0x00030000;

// "VISA" or "OpenSessions", exactly.
int32_t IsTagCompatibilityTagClass(ConstPStr tagClass);
TagCompatibilityNameProvider* GetTagCompatibilityNameProvider();
// The request for the filter, tag class and flags; 0 or the filter's error.
MgErr GetCompatibilityTagInfo(ZbVariant* filter, CompatibilityTagInfo* request, ConstPStr tagClass, int32_t flags);

extern "C" {
// The names of the open VISA sessions the filter accepts, whatever the tag
// class; 0, 1, 5 or 7 as GetIOControlNames.
MgErr GetIOControlOpenSessions(ZBAppReference_t app, ConstPStr tagClass, ZbVariant* filter, int32_t flags,
                               LStrArrayHandle* names);
}
