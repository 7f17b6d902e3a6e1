// Identities and refnums ask the class table of the VI server, the class
// relations and class data of the object managers (started for each test), and the look-up of
// refnum objects by name: the fixture installs them as the engine does, and
// adds the control classes the tests use.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "execsupp/values/RefObjList.h"
#include "objmgr/core/ObjManagers.h"
#include "objmgr/core/RIDoClassRelations.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "server/base/ZBObjClassTable.h"
#include "support/HookSlotsRestored.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDEventRefnumKinds.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/support/RIDoTestSupport.h"

// Control classes 500 and 501 (a descendant of 500); class 700 has no record.
inline constexpr uint16_t kControlClass = 500;
inline constexpr uint16_t kDerivedControlClass = 501;
inline constexpr uint16_t kUnknownClass = 700;
inline constexpr int32_t kEventRegTypeEntry = 349;

class ObjectClassTest : public ::testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        // Identities interned anew, not found among those earlier tests left.
        CollectUnheldTypes();
        m_saved = GetTDServices();
        InstallZBObjClassServices();
        InstallRIDoClassServices();
        InstallGenericSessionServices();
        InstallRefObjListServices();
        // The event-registration manager takes its class from the built-in
        // event-registration refnum type.
        if (!GetTDServices().builtInTD)
            GetTDServices().builtInTD = [](int32_t entry) {
                return entry == kEventRegTypeEntry ? TDR(TDREventRegRefnum(nullptr)) : TDR();
            };
        ASSERT_EQ(OMInitObjManagers(), mgNoErr);
        AddZBObjClass({kControlClass, kZBObjNoParent, kZBObjInfoControl});
        AddZBObjClass({kDerivedControlClass, kControlClass, kZBObjInfoControl});
    }
    void TearDown() override {
        RemoveZBObjClass(kControlClass);
        RemoveZBObjClass(kDerivedControlClass);
        OMDisposeObjManagers();
        // The records of the refnums the test read go with it.
        RefObjUnInit();
        GetTDServices() = m_saved;
    }

private:
    TDServices m_saved;
};

// The identity's class entered with its parent, class kind and mark,
// removed at the end.
class RegisteredClass {
public:
    RegisteredClass(TDROMId const& cls, TDROMId const& parent, int32_t classKind = 0, bool flagged = false)
        : m_cls(cls) {
        RIDoRegisterClass(cls, parent, classKind, flagged);
    }
    ~RegisteredClass() { RIDoUnregisterClass(m_cls); }
    RegisteredClass(RegisteredClass const&) = delete;
    RegisteredClass& operator=(RegisteredClass const&) = delete;

private:
    TDROMId m_cls;
};
