// What the FIFO tests share: the engine's FIFOs as before their first use
// around each test, a running VI that owns the refnums it creates, the test
// FIFO library placed in the resource folder under the name the engine loads,
// and the library's controls.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "diagram/fifo/FifoLibrary.h"
#include "diagram/fifo/FifoRecords.h"
#include "diagram/fifo/RTFifo.h"
#include "diagram/testlib/TestFifoControls.h"
#include "exec/support/CleanupTestSupport.h"
#include "manager/app/ExternalCode.h"
#include "server/remote/RTResourceLibrary.h"
#include "support/LStrTestSupport.h"

namespace fifo_test {

// What a create asks for: by default a FIFO of four int32 values an element.
struct FifoShape {
    int32_t depth = 4;
    int32_t values = 4;
    int32_t valueSize = 4;
    uint32_t typeKey = 7;
    int32_t header = 0;
    int32_t samples = 0;
    int32_t bytesPerSample = 0;
    int16_t modes[2] = {kNBFifoBlocking, kNBFifoBlocking};
};

class FifoTest : public CleanupTableTest {
protected:
    void SetUp() override {
        CleanupTableTest::SetUp();
        UnbindFifoLibrary();
        m_vi.RunTopLevel();
        m_running.emplace(m_vi.Top());
    }
    void TearDown() override {
        // The refnums a test leaves go with its VI's data space.
        RunCleanupProcsForDS(m_vi.DS());
        m_running.reset();
        UnbindFifoLibrary();
        if (m_library)
            UnloadExternalLibrary(m_library);
        m_copy.reset();
        CleanupTableTest::TearDown();
    }

    // The library in the resource folder, initialised by the engine.
    void PlaceLibrary(char const* hostLibrary = ZB_TEST_FIFO_LIBRARY) {
        m_copy.emplace(hostLibrary, ZB_NBFIFO_LIBRARY_NAME);
        ASSERT_TRUE(m_copy->Placed());
        ASSERT_EQ(LoadExternalLibrary(ZB_NBFIFO_LIBRARY_NAME, &m_library, nullptr, 0), mgNoErr);
        Control<void (*)()>("TestFifoResetControls")();
    }
    template <class Fn>
    Fn Control(char const* name) const {
        void* entry = nullptr;
        EXPECT_EQ(FindExternalSymbol(name, &m_library, &entry), mgNoErr) << name;
        return reinterpret_cast<Fn>(entry);
    }
    int32_t Count(int kind) const { return Control<int32_t (*)(int32_t)>("TestFifoCount")(kind); }

    // A create of the shape under the name (none for null).
    static MgErr Create(char const* name, MagicCookie_t* refnum, uint8_t* created = nullptr,
                        FifoShape const& shape = {}, bool createIfMissing = true) {
        LStrHolder const held = name ? HeldLStr(name) : LStrHolder();
        LStrHandle h = held.get();
        uint8_t flag = 0;
        return RTFIFOCreate(shape.depth, shape.values, shape.samples, name ? &h : nullptr, shape.typeKey,
                            shape.valueSize, shape.bytesPerSample, shape.header, createIfMissing ? 1 : 0,
                            created ? created : &flag, refnum, shape.modes);
    }
    // One int32 value through a refnum; polling transfers answer at once.
    static MgErr Write(MagicCookie_t refnum, int32_t value, uint8_t* timedOut = nullptr, uint32_t timeout = 0) {
        uint8_t flag = 0;
        return RTFIFOWrite(&refnum, &value, timedOut ? timedOut : &flag, timeout, nullptr, 0);
    }
    static MgErr Read(MagicCookie_t refnum, int32_t* value, uint8_t* timedOut, uint32_t timeout = 0) {
        return RTFIFORead(&refnum, value, timedOut, timeout, nullptr, 0);
    }
    static MgErr Delete(MagicCookie_t refnum, bool all = false) { return RTFIFODelete(&refnum, all ? 1 : 0); }

    CleanupDS m_vi{"FifoVI"};
    std::optional<RunningElement> m_running;
    std::optional<rtlib::ResourceFolderCopy> m_copy;
    MODULE_ID m_library = nullptr;
};

}  // namespace fifo_test
