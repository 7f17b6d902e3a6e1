// VIs that call each other through VI-to-VI references: the marks of their
// state (each MarkVIScopeChanged counted once), the VIs the priority walk
// is asked about, and saved link records read through the registry.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "data/flatten/ZBDataReader.h"
#include "exec/sched/ExecVIServices.h"
#include "linker/records/SavedRecordBytes.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/refs/LinkerRefTypes.h"
#include "linker/refs/VIToVILinkRef.h"
#include "linker/registry/LinkRefRegistry.h"
#include "linker/registry/LinkRefTypes.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VILifeFixture.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"

// Records read with literal codes.
inline constexpr uint32_t kCurrentRefVersion = 0x10002000;

struct VIRefRecorder {
    static std::map<VirtualInstrument*, int>& Marks() {
        static std::map<VirtualInstrument*, int> marks;
        return marks;
    }
    static std::vector<VirtualInstrument*>& PriorityWalks() {
        static std::vector<VirtualInstrument*> walked;
        return walked;
    }
    // A state change after the scope mark counts as one mark; the mark is
    // taken away so that the next one shows.
    static void ChgVIState(VirtualInstrument* vi, int32_t) {
        if (vi && (vi->GetVIFlags() & 0x4)) {
            ++Marks()[vi];
            vi->SetVIFlags(vi->GetVIFlags() & ~0x4u);
        }
    }
    // The shell's ChgVIStateIfNeeded, asked by the linker itself.
    static std::vector<VirtualInstrument*>& IfNeeded() {
        static std::vector<VirtualInstrument*> asked;
        return asked;
    }
    static void ChgVIStateIfNeeded(VirtualInstrument* vi) {
        IfNeeded().push_back(vi);
        ChgVIState(vi, 1);
    }
    // The priority walk asks the type of each VI it visits first.
    static int16_t VIType(VirtualInstrument const* vi) {
        PriorityWalks().push_back(const_cast<VirtualInstrument*>(vi));
        return 0;
    }
};

// The records one after the other in one stream of the version.
inline RecordBytes Stream(std::initializer_list<LinkRefSaveInfo const*> records,
                          uint32_t version = kCurrentRefVersion) {
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    for (LinkRefSaveInfo const* r : records)
        EXPECT_EQ(r->Flatten(&writer), mgNoErr);
    DSHandle const h = out.GetHandle(false);
    return h ? RecordBytes(*h, *h + DSGetHandleSize(h)) : RecordBytes();
}

// Reads the saved records one after the other for the refer; the result
// of each and the bytes left unread.
inline std::vector<MgErr> ReadSavedRefs(RecordBytes const& bytes, LinkObj* refer, uint32_t version,
                                        LoadState* ls = nullptr, uint32_t* left = nullptr) {
    std::unique_ptr<uint8_t[]> const copy(new uint8_t[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    MemInputBuf input(copy.get(), uint32_t(bytes.size()));
    ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
    std::vector<MgErr> results;
    while (input.GetBytesRead() < bytes.size() && results.size() < 16) {
        results.push_back(UnFlattenLinkRef(&reader, refer, refer->GetType(), version, ls));
        if (results.back())
            break;
    }
    if (left)
        *left = uint32_t(bytes.size()) - input.GetBytesRead();
    return results;
}

class VIRefTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        RegisterLinkerCoreRefTypes();
        RegisterLinkerRefTypes();
        VIRefRecorder::Marks().clear();
        VIRefRecorder::PriorityWalks().clear();
        VIRefRecorder::IfNeeded().clear();
        GetVILifeHooks().chgVIState.store(VIRefRecorder::ChgVIState);
        GetVILifeHooks().chgVIStateIfNeeded.store(VIRefRecorder::ChgVIStateIfNeeded);
        m_savedVIType = GetExecVIServices().viType;
        GetExecVIServices().viType = VIRefRecorder::VIType;
    }
    void TearDown() override {
        GetExecVIServices().viType = m_savedVIType;
        GetVILifeHooks().chgVIState.store(nullptr);
        GetVILifeHooks().chgVIStateIfNeeded.store(nullptr);
        VILifeTest::TearDown();
    }

    static int Marks(VirtualInstrument* vi) { return VIRefRecorder::Marks()[vi]; }
    static bool Walked(VirtualInstrument* vi) {
        auto const& w = VIRefRecorder::PriorityWalks();
        return std::find(w.begin(), w.end(), vi) != w.end();
    }
    static TDR Int32TD() { return FlatTD({0x00, 0x04, 0x00, 0x03}); }
    static TDR DoubleTD() { return FlatTD({0x00, 0x04, 0x00, 0x0A}); }

    // A reference of the caller to the callee (bound when the callee is in
    // memory).
    static VIToVILinkRef* Ref(VirtualInstrument* caller, VirtualInstrument* callee, uint32_t kind,
                              TDR const& descriptor = TDR()) {
        MgErr err = mgNoErr;
        VIToVILinkRef* ref = FindOrAddVIToVILinkRef(&err, callee->Identity(), caller->GetLinkObj(), descriptor, kind);
        EXPECT_EQ(err, mgNoErr);
        return ref;
    }
    static size_t Count(VIList const& list, VirtualInstrument* vi) {
        size_t n = 0;
        for (int32_t i = 0; i < list.Size(); ++i)
            n += list[i] == vi;
        return n;
    }
    // The references of the refer that inherit from the code.
    static std::vector<LinkRef*> RefsOf(LinkObj* refer, uint32_t code) {
        std::vector<LinkRef*> refs;
        for (LinkRef* ref : refer->GetRefs())
            if (ref->InheritsFrom(code))
                refs.push_back(ref);
        return refs;
    }

    // A typed record of the code naming the VI name, without a path.
    static std::unique_ptr<TypedLinkSaveInfo> Typed(uint32_t code, char const* name, TDR const& descriptor = TDR()) {
        auto r = std::make_unique<TypedLinkSaveInfo>(code);
        SetNames(*r, {name});
        r->m_descriptor = descriptor;
        return r;
    }

private:
    int16_t (*m_savedVIType)(VirtualInstrument const*) = nullptr;
};

inline RecordBytes operator+(RecordBytes a, RecordBytes const& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
