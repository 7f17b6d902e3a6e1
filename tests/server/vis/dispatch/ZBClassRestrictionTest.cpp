// The object classes hidden on this target: class 70, and the plug-in
// container class 71 by its name or the switch.
#include <gtest/gtest.h>

#include <cstring>

#include "server/vis/dispatch/ZBClassRestriction.h"
#include "support/ProcessZone.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/refnum/TDZBObjRIDo.h"

namespace ZB_FILE_LOCAL {

// Wraps a class number and an optional name in an object refnum type and asks ZBClassIsRestricted
// about it. The name goes into a buffer with a leading length byte, so it may have at most 255
// characters.
TDROMId Id(uint16_t classId, char const* name = nullptr) {
    CPStrList names;
    if (name) {
        unsigned char p[256] = {static_cast<unsigned char>(std::strlen(name))};
        std::memcpy(p + 1, name, p[0]);
        EXPECT_EQ(names.Insert(p, -1), mgNoErr);
    }
    return TDROMId(TDRZBObjRIDo(classId, TDR(), 0, names));
}

TEST(ZBClassRestriction, HidesTheRestrictedAndThePlugInContainerClasses) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    RegisterTypeDescFamilies();
    EXPECT_TRUE(ZBClassIsRestricted(Id(70)));
    EXPECT_FALSE(ZBClassIsRestricted(Id(72)));
    EXPECT_FALSE(ZBClassIsRestricted(Id(71)));
    EXPECT_TRUE(ZBClassIsRestricted(Id(71, "plugInDDOdummyContainer")));
    EXPECT_FALSE(ZBClassIsRestricted(Id(71, "Container")));
    // The switch hides class 71 even without a name. It is a global, so it is turned off again for
    // what runs later.
    gPluginDDOHack = true;
    EXPECT_TRUE(ZBClassIsRestricted(Id(71)));
    gPluginDDOHack = false;
    // An empty descriptor names no class and is not restricted.
    EXPECT_FALSE(ZBClassIsRestricted(TDROMId()));
}

}  // namespace ZB_FILE_LOCAL
