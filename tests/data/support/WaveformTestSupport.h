// Waveform data and objects for the waveform object tests: a default datum
// of a flavor (single or array), an engine object over it released at the
// end, and a count of the live handles and pointers.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "data/dataptr/ZBDataPtrOwners.h"
#include "data/measure/MDTRegistry.h"
#include "data/measure/WaveformFields.h"
#include "data/measure/WaveformObjects.h"
#include "manager/memory/AllocTracker.h"
#include "manager/memory/MemoryManager.h"

class LiveBlocks {
public:
    LiveBlocks() : m_handles(NewAllocTracker()), m_pointers(NewAllocTracker()) {
        MemSetTrackers(m_handles, m_pointers);
    }
    ~LiveBlocks() { MemSetTrackers(nullptr, nullptr); }
    LiveBlocks(LiveBlocks const&) = delete;
    LiveBlocks& operator=(LiveBlocks const&) = delete;
    int32_t Live() const { return m_handles->GetNumUnreleasedObjs() + m_pointers->GetNumUnreleasedObjs(); }

private:
    AllocTracker* m_handles;
    AllocTracker* m_pointers;
};

struct ObjectRelease {
    void operator()(ZBCOMDataRec* rec) const {
        if (rec)
            ZBComData_Release(rec);
    }
};
using ObjectHolder = std::unique_ptr<ZBCOMDataRec, ObjectRelease>;

// A default datum of the flavor's waveform (or of an array of them).
class WaveDatum {
public:
    explicit WaveDatum(int32_t flavor, bool array = false)
        : m_datum(array ? MDTArrayTDRFromFlavor(flavor) : MDTTDRFromFlavor(flavor)) {
        EXPECT_EQ(m_datum.Alloc(), mgNoErr);
    }
    ZBDataPtr const& Ptr() const { return m_datum; }
    ZBDataPtr Field(int32_t i) const { return WaveField(m_datum, i); }
    ObjectHolder Wave() const { return ObjectHolder(NewWaveformObject(m_datum)); }
    ObjectHolder Waves() const { return ObjectHolder(NewWavesObject(m_datum)); }

private:
    ZBHeapDataPtr m_datum;
};

// The descriptor services and the measurement-data classes for the test's
// life; every block made during the test is freed by its end.
#include "data/support/DataServicesScope.h"
#include "support/HookSlotsRestored.h"

class WaveformTest : public ::testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    ~WaveformTest() override { EXPECT_EQ(m_live->Live(), m_baseline); }

    // The classes are built once and kept.
    static bool InitClasses() {
        EXPECT_EQ(InitMDTClasses(), mgNoErr);
        return true;
    }

    DataServicesScope m_services;
    bool m_ready = InitClasses();
    std::unique_ptr<LiveBlocks> m_live = std::make_unique<LiveBlocks>();
    int32_t m_baseline = m_live->Live();
};
