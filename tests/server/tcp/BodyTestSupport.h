// A fixture for the readers of message bodies: the data services of the
// packet reader, the object class table and the built-in types, the
// Application's property table restored after each test.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "PacketTestSupport.h"
#include "objmgr/core/ObjMgrServices.h"
#include "server/base/AppClassDescriptors.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/EngineTDServices.h"

class BodyTest : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        InstallClassIDMapServices();
        InstallZBObjClassServices();
        ASSERT_EQ(InitTDTable(), mgNoErr);
        m_savedProps = gAppPropInfo;
    }
    void TearDown() override {
        gAppPropInfo = m_savedProps;
        DisposeTDTable();
        SetTDTableClassIDMap(nullptr, nullptr);
        GetObjMgrServices() = m_om;
        GetTDServices() = m_td;
    }

    PacketServicesScope m_packets;
    ObjMgrServices const m_om = GetObjMgrServices();
    TDServices const m_td = GetTDServices();
    EngineTDServices m_services;
    CapturedReports m_reports;
    std::array<ZBPropInfo, kAppPropCount> m_savedProps{};
};
