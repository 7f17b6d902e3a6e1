// The automation and .NET tests run with the comparison of the automation
// nodes and the .NET names installed, as the engine installs them; saved
// identity parts are written and read at a chosen version.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "diagram/nodes/AutomationNodes.h"
#include "dotnet/DNTypeDescServices.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "support/HookSlotsRestored.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/RIDoTestSupport.h"

class ForeignObjectTest : public ::testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        // Identities interned anew, not found among those earlier tests left.
        CollectUnheldTypes();
        m_saved = GetTDServices();
        InstallAutoRIDoServices();
        InstallDotNetTDServices();
    }
    void TearDown() override { GetTDServices() = m_saved; }

private:
    TDServices m_saved;
};

// The saved parts of the identity, its kind first; *claimed gets the size
// the identity claims.
inline Bytes SavedRIDoParts(TDROMId const& id, uint32_t version = kFlatTDCurrentVersion, int32_t* claimed = nullptr) {
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, version, kBigEndianizer);
    int32_t size = 0;
    EXPECT_EQ(id.GetTDOMIdImpPtr()->GetFlatSizeForSaving(&size, &writer), mgNoErr);
    EXPECT_EQ(id.GetTDOMIdImpPtr()->FlattenRIDoPartsForSaving(&writer), mgNoErr);
    if (claimed)
        *claimed = size;
    return HandleBytes(buf);
}

// The identity of saved parts; null when they do not read.
inline TDOMIdImpPtr FromSavedRIDo(Bytes const& parts, uint32_t version = kFlatTDCurrentVersion) {
    MemInputBuf in(parts.data(), static_cast<uint32_t>(parts.size()));
    TDDataReader reader(&in, version, kBigEndianizer);
    return NewRIDoFromReader(&reader);
}

// What ConstructRIDo of a fresh identity of the kind gives for the body.
inline MgErr ConstructResult(RIDoKind kind, Bytes const& body, uint32_t version = kFlatTDCurrentVersion) {
    TDOMIdImpPtr const id = FindTDOMIdKind(kind)->forSaved(kind);
    MemInputBuf in(body.data(), static_cast<uint32_t>(body.size()));
    TDDataReader reader(&in, version, kBigEndianizer);
    return id->ConstructRIDo(&reader);
}
