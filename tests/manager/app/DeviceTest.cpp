// The device manager with a registered test driver: opening and sharing,
// requests, pending requests and their completion, aborts before closing,
// the driver folders and names, and the countdown thread.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "manager/ManagerInit.h"
#include "manager/app/DeviceManager.h"
#include "manager/app/WindowManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "support/TestThreads.h"
#include "support/WindowTestSupport.h"

namespace ZB_FILE_LOCAL {

// Builds a length-prefixed string: the vector is filled with the length and then all bytes but the
// first are overwritten, so "ab" gives 2, 'a', 'b' and an empty text gives a single 0. The length
// has to fit one byte, so texts may have at most 255 characters.
std::vector<uint8_t> PStr(std::string const& s) {
    std::vector<uint8_t> p(s.size() + 1, static_cast<uint8_t>(s.size()));
    for (std::size_t i = 0; i < s.size(); ++i)
        p[i + 1] = static_cast<uint8_t>(s[i]);
    return p;
}

// A driver whose requests complete at once, or stay pending until polled
// `pollsToComplete` times, as the test sets it.
struct TestDriver {
    // Guards log only. The plain settings below have to be set before a second thread enters the
    // driver.
    std::mutex mutex;
    std::vector<std::string> log;
    // Counts how often the table was fetched through the dispatch entry, which tells the tests
    // whether a driver was loaded again or shared.
    int tableCalls = 0;
    int16_t openResult = 0;
    int16_t closeResult = 0;
    bool completeLater = false;
    // With 3, two polls return 0 and the third completes everything that is pending. The tests use
    // 1000 to keep requests pending until they are aborted.
    int pollsToComplete = 1;
    int polls = 0;
    std::vector<DevParamBlock*> pending;
    // A request of this operation waits inside the driver until released.
    int32_t blockOperation = -1;
    // A handshake between two threads: the request sets inside once it has entered the driver,
    // then spins until the test sets release.
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};

    void Log(std::string const& s) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(s);
    }
    // Returns a copy made under the lock, so the caller can compare it while other threads go on
    // logging.
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }
};

// The driver entry points get no context argument and find the current test's driver through this
// pointer. It has to stay set until DevUninit has returned, since closing the remaining devices
// still calls DriverClose.
TestDriver* gDriver = nullptr;

int16_t DriverOpen(DevRef_t**, int16_t unit) {
    gDriver->Log("open " + std::to_string(unit));
    return gDriver->openResult;
}

// The status is a plain int16_t in the block; the atomic_ref makes this store atomic for a thread
// that reads it atomically.
void SetStatus(DevParamBlock* pb, int16_t status) {
    std::atomic_ref<int16_t>(pb->status).store(status);
}

// Logs the request before it can block or be held back, so the log shows the order in which
// requests entered the driver, not the order in which they finished.
void DriverRequest(DevParamBlock* pb) {
    gDriver->Log("op " + std::to_string(pb->operation) + " unit " + std::to_string(pb->unit));
    if (pb->operation == gDriver->blockOperation) {
        gDriver->inside.store(true);
        while (!gDriver->release.load())
            std::this_thread::yield();
        gDriver->Log("released");
    }
    // An abort completes at once even while other requests are held back, so closing a device with
    // pending requests can come to an end.
    if (pb->operation != kDevOpAbort && gDriver->completeLater) {
        SetStatus(pb, kDevPending);
        gDriver->pending.push_back(pb);
        return;
    }
    SetStatus(pb, kDevDone);
}

int32_t DriverPoll(int16_t) {
    // The order of the two conditions matters: with nothing pending, the poll is not counted
    // towards pollsToComplete.
    if (gDriver->pending.empty() || ++gDriver->polls < gDriver->pollsToComplete)
        return 0;
    gDriver->Log("complete");
    for (DevParamBlock* pb : gDriver->pending)
        SetStatus(pb, kDevDone);
    // All held requests complete together, and the count starts again for the next batch.
    gDriver->pending.clear();
    gDriver->polls = 0;
    return 1;
}

// Logs the call before giving the result, so a close that fails is logged as well.
int16_t DriverClose(int16_t unit) {
    gDriver->Log("close " + std::to_string(unit));
    return gDriver->closeResult;
}

DevDriverTable gTable = {DriverOpen, DriverRequest, DriverPoll, DriverClose};

DevDriverTable* DriverTable() {
    ++gDriver->tableCalls;
    return &gTable;
}

// The code header's entry points at this one-element array, whose routine returns the driver
// table. Loading a driver therefore goes header, dispatch entry, table.
DevDriverTableProc gDispatch[1] = {DriverTable};

// A test passes another magic to get a header that the loader must refuse.
ExtCodeHeader MakeCode(uint32_t magic = kDrvrMagic) {
    ExtCodeHeader h{};
    h.magic = magic;
    h.version = 4;
    h.entry = gDispatch;
    return h;
}

class DeviceTest : public testing::Test {
protected:
    // A failed ASSERT in here makes googletest skip the test body, so the tests can take the
    // managers as started. The "serial" driver is registered for all of them, and asynchronous
    // completion starts switched off.
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ThInit();
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        ASSERT_EQ(mgNoErr, DevInit());
        gDriver = &m_driver;
        m_code = MakeCode();
        ASSERT_EQ(mgNoErr, Register(kDevSystemFolder, "serial", &m_code));
        SetAsync(false);
    }

    void TearDown() override {
        // Comes first because it closes the devices still open, which needs gDriver, the code
        // headers and the registrations to be in place.
        DevUninit();
        for (Path_t** file : m_files) {
            // A null code removes the registration. A driver that the test already removed itself
            // comes up here twice, as every Register call records its own path.
            DevRegisterDriver(file, nullptr);
            FDestroyPath(&file);
        }
        gDriver = nullptr;
        EndOccurrences();
    }

    Path_t** Path(std::string const& text) {
        Path_t** p = nullptr;
        EXPECT_EQ(mgNoErr, FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &p)) << text;
        // The fixture owns the path from here on and destroys it in TearDown, so callers must not.
        m_files.push_back(p);
        return p;
    }

    // Entry 30 is the one that CDMgrInit sets from useAsyncDeviceCalls, as the first countdown
    // test shows.
    static void SetAsync(bool on) { gMGConfigSettings[30] = on ? 1 : 0; }

    // Registers the code as the driver file of that name in the folder.
    MgErr Register(std::string const& folder, std::string const& name, ExtCodeHeader* code) {
        return DevRegisterDriver(Path(folder + "/" + name), code);
    }

    unsigned char const* Name(std::string const& s) {
        m_names.push_back(PStr(s));
        // The pointer stays valid until the fixture ends: when m_names grows, the inner vectors
        // are moved and keep their buffers.
        return m_names.back().data();
    }

    // Without err the error code is dropped, so such callers can judge by the returned device
    // only.
    DevRef_t** Open(std::string const& name, int16_t unit, MgErr* err = nullptr) {
        MgErr local = mgNoErr;
        DevRef_t** dev = DevOpen(Name(name), unit, err ? err : &local);
        return dev;
    }

    TestDriver m_driver;
    ExtCodeHeader m_code{};
    // Codes of further drivers; they outlive the devices the teardown closes.
    std::array<ExtCodeHeader, 3> m_codes{};
    std::vector<std::vector<uint8_t>> m_names;
    std::vector<Path_t**> m_files;
};

TEST_F(DeviceTest, TheSameNameAndUnitGiveTheSameDevice) {
    // Starts at a value other than mgNoErr, so the check below shows that DevOpen wrote the result
    // on success.
    MgErr err = 1;
    DevRef_t** a = Open("serial", 0, &err);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(mgNoErr, err);
    EXPECT_EQ(a, Open("serial", 0));
    // Driver names are matched without regard to case.
    EXPECT_EQ(a, Open("SERIAL", 0));
    DevRef_t** b = Open("serial", 1);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    // One driver serves both units.
    EXPECT_EQ(1, m_driver.tableCalls);
    // The count is of devices, not of DevOpen calls: four calls were made, but only units 0 and 1
    // were opened.
    EXPECT_EQ(2, m_code.driverOpenCount);
    EXPECT_EQ((*a)->driver, (*b)->driver);
    EXPECT_EQ((std::vector<std::string>{"open 0", "open 1"}), m_driver.Log());
}

TEST_F(DeviceTest, ManyDevicesAreFoundAgainWhateverTheirOrder) {
    char const* names[] = {"gamma", "Alpha", "beta"};
    for (int i = 0; i < 3; ++i) {
        m_codes[i] = MakeCode();
        ASSERT_EQ(mgNoErr, Register(kDevSystemFolder, names[i], &m_codes[i]));
    }
    // Seven devices on three drivers, with names, units and letter case deliberately out of order,
    // so that finding them again cannot depend on the order of opening.
    std::vector<std::pair<std::string, int16_t>> order = {{"gamma", 2}, {"alpha", 1}, {"beta", 3}, {"Gamma", 0},
                                                          {"beta", 1},  {"ALPHA", 9}, {"gamma", 1}};
    std::vector<DevRef_t**> devices;
    for (auto const& [name, unit] : order) {
        devices.push_back(Open(name, unit));
        ASSERT_NE(nullptr, devices.back()) << name << unit;
    }
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(devices[i], Open(order[i].first, order[i].second)) << order[i].first << order[i].second;
    // Three drivers were loaded once each, although fourteen opens were made.
    EXPECT_EQ(3, m_driver.tableCalls);
}

TEST_F(DeviceTest, RequestsOnAClosedDeviceGiveNotOpen) {
    DevRef_t** dev = Open("serial", 0);
    ASSERT_EQ(mgNoErr, DevClose(dev));
    // The closed handle is still passed to every request below; each must answer kDevNotOpen
    // without reaching the driver, which the log at the end confirms.
    DevParamBlock pb{};
    EXPECT_EQ(kDevNotOpen, DevWrtRd(dev, &pb, 1, 0, 0));
    EXPECT_EQ(kDevNotOpen, pb.status);
    // Reset, so that the next status check cannot pass on the value left by the first request.
    pb.status = 0;
    EXPECT_EQ(kDevNotOpen, DevCtrlStat(dev, &pb, 0, 0, 0));
    EXPECT_EQ(kDevNotOpen, pb.status);
    EXPECT_EQ(kDevNotOpen, DevAbort(dev, &pb, 0));
    EXPECT_EQ(kDevNotOpen, DevClose(dev));
    ProdDriver(dev);
    EXPECT_EQ((std::vector<std::string>{"open 0", "close 0"}), m_driver.Log());
}

TEST_F(DeviceTest, RequestsWithoutAParameterBlockAreRefused) {
    DevRef_t** dev = Open("serial", 0);
    EXPECT_EQ(kDevNoParamBlock, DevAbort(dev, nullptr, 0));
    EXPECT_EQ(kDevNoParamBlock, DevWrtRd(dev, nullptr, 0, 0, 0));
}

TEST_F(DeviceTest, RequestsCarryTheirOperationAndUnit) {
    DevRef_t** dev = Open("serial", 3);
    DevParamBlock pb{};
    // A stray value that the requests are expected to clear.
    pb.reserved = 99;
    EXPECT_EQ(0, DevWrtRd(dev, &pb, 1, 0, 0));
    EXPECT_EQ(0, DevWrtRd(dev, &pb, 0, 0, 0));
    EXPECT_EQ(0, DevCtrlStat(dev, &pb, 1, 0, 0));
    EXPECT_EQ(0, DevCtrlStat(dev, &pb, 0, 0, 0));
    EXPECT_EQ(0u, pb.reserved);
    EXPECT_EQ(3, pb.unit);
    // The third argument chooses the operation: DevWrtRd gives 3 for 1 and 2 for 0, DevCtrlStat
    // gives 4 for 1 and 5 for 0.
    EXPECT_EQ((std::vector<std::string>{"open 3", "op 3 unit 3", "op 2 unit 3", "op 4 unit 3", "op 5 unit 3"}),
              m_driver.Log());
}

TEST_F(DeviceTest, ASynchronousRequestPollsUntilItCompletes) {
    DevRef_t** dev = Open("serial", 0);
    m_driver.completeLater = true;
    // The request call itself has to poll three times before it may return; "complete" shows up
    // once in the log, on the third poll.
    m_driver.pollsToComplete = 3;
    SetAsync(false);
    DevParamBlock pb{};
    // Asked for asynchronous completion, but the setting is off.
    EXPECT_EQ(kDevDone, DevWrtRd(dev, &pb, 0, 1, 0));
    EXPECT_EQ(kDevDone, pb.status);
    EXPECT_EQ(nullptr, (*dev)->pending);
    EXPECT_EQ((std::vector<std::string>{"open 0", "op 2 unit 0", "complete"}), m_driver.Log());
}

struct Fired {
    std::atomic<int> count{0};
    // The data word is the address of a Fired, which therefore has to outlive the handler. The
    // test frees the handler before its local goes out of scope.
    static void Callback(uintptr_t data) { reinterpret_cast<Fired*>(data)->count.fetch_add(1); }
};

TEST_F(DeviceTest, AnAsynchronousRequestCompletesLaterAndFiresItsOccurrence) {
    DevRef_t** dev = Open("serial", 0);
    m_driver.completeLater = true;
    SetAsync(true);
    Occurrence occ = AllocOccur();
    Fired fired;
    OccHandler h = AllocThreadSafeOccurHdlr(occ, Fired::Callback, reinterpret_cast<uintptr_t>(&fired));
    // Armed before the request is made, so that the completion cannot come before the handler
    // listens.
    ASSERT_EQ(mgNoErr, OnOccurrence(h, 1));
    DevParamBlock pb{};
    EXPECT_EQ(kDevPending, DevWrtRd(dev, &pb, 1, 1, occ));
    EXPECT_EQ(&pb, (*dev)->pending);
    EXPECT_EQ(0, fired.count.load());
    // One poll is enough here, as pollsToComplete is still 1. It completes the request, takes it
    // off the device's list and fires the occurrence.
    ProdDriver(dev);
    EXPECT_EQ(kDevDone, pb.status);
    EXPECT_EQ(nullptr, (*dev)->pending);
    EXPECT_EQ(1, fired.count.load());
    DeallocOccurHdlr(h);
    DeallocOccur(occ);
}

TEST_F(DeviceTest, ClosingAbortsThePendingRequestsBeforeTheDriverCloses) {
    DevRef_t** dev = Open("serial", 2);
    m_driver.completeLater = true;
    // Far more polls than the test causes, so the requests can only end by being aborted.
    m_driver.pollsToComplete = 1000;
    SetAsync(true);
    DevParamBlock first{}, second{}, third{};
    EXPECT_EQ(kDevPending, DevWrtRd(dev, &first, 1, 1, 0));
    EXPECT_EQ(kDevPending, DevWrtRd(dev, &second, 0, 1, 0));
    EXPECT_EQ(kDevPending, DevCtrlStat(dev, &third, 1, 1, 0));
    EXPECT_EQ(mgNoErr, DevClose(dev));
    // One "op 0" for each of the three pending requests, all of them ahead of "close 2".
    EXPECT_EQ((std::vector<std::string>{"open 2", "op 3 unit 2", "op 2 unit 2", "op 4 unit 2", "op 0 unit 2",
                                        "op 0 unit 2", "op 0 unit 2", "close 2"}),
              m_driver.Log());
    // This was the driver's only device, so closing it brings the count to 0 and unloads the
    // table.
    EXPECT_EQ(0, m_code.driverOpenCount);
    EXPECT_EQ(nullptr, m_code.driverTable);
}

TEST_F(DeviceTest, AbortingOneRequestKeepsTheOthersPending) {
    DevRef_t** dev = Open("serial", 0);
    m_driver.completeLater = true;
    m_driver.pollsToComplete = 1000;
    SetAsync(true);
    DevParamBlock a{}, b{}, c{};
    for (DevParamBlock* pb : {&a, &b, &c})
        ASSERT_EQ(kDevPending, DevWrtRd(dev, pb, 0, 1, 0));
    // The list is c, b, a: take the middle one out.
    EXPECT_EQ(mgNoErr, DevAbort(dev, &b, 0));
    EXPECT_EQ(&c, (*dev)->pending);
    EXPECT_EQ(&a, c.next);
    EXPECT_EQ(nullptr, a.next);
    EXPECT_EQ(kDevDone, b.status);
    // The blocks are on this stack: no request may stay pending.
    EXPECT_EQ(mgNoErr, DevClose(dev));
}

TEST_F(DeviceTest, ADriverThatFailsToCloseGivesDriverFailed) {
    DevRef_t** dev = Open("serial", 0);
    // The device counts as closed even though its driver reported a failure: the caller gets the
    // error, and later requests get kDevNotOpen.
    m_driver.closeResult = 5;
    EXPECT_EQ(kDevDriverFailed, DevClose(dev));
    DevParamBlock pb{};
    EXPECT_EQ(kDevNotOpen, DevWrtRd(dev, &pb, 0, 0, 0));
}

TEST_F(DeviceTest, ADriverThatFailsToOpenIsUnloaded) {
    m_driver.openResult = 1;
    MgErr err = mgNoErr;
    EXPECT_EQ(nullptr, Open("serial", 0, &err));
    EXPECT_EQ(kDevDriverFailed, err);
    // The failed open leaves no table behind, so the second open has to fetch it again, which
    // makes tableCalls 2.
    EXPECT_EQ(nullptr, m_code.driverTable);
    m_driver.openResult = 0;
    EXPECT_NE(nullptr, Open("serial", 0, &err));
    EXPECT_EQ(2, m_driver.tableCalls);
}

TEST_F(DeviceTest, DriversThatCannotBeFoundOrAreNotDriversGiveDriverFailed) {
    ExtCodeHeader notADriver = MakeCode(0x434F4445);
    ASSERT_EQ(mgNoErr, Register(kDevSystemFolder, "code", &notADriver));
    // A valid driver does exist at this path, so the refusal of "sub/serial" below shows that a
    // driver name is not followed into a subfolder.
    ExtCodeHeader nested = MakeCode();
    ASSERT_EQ(mgNoErr, Register(kDevSystemFolder, "sub/serial", &nested));
    struct Case {
        char const* name;
        char const* report;
    };
    Case const cases[] = {{"modem", "ROpenFile failed in LoadDRVR"},
                          {"code", "magic ID mismatch in LoadDRVR"},
                          {"sub/serial", "ROpenFile failed in LoadDRVR"},
                          {"..", "ROpenFile failed in LoadDRVR"},
                          {"", "ROpenFile failed in LoadDRVR"}};
    for (Case const& c : cases) {
        // Created anew for each case, so a report from one case cannot satisfy the check of the
        // next.
        CapturedReports reports;
        MgErr err = mgNoErr;
        EXPECT_EQ(nullptr, Open(c.name, 0, &err)) << c.name;
        EXPECT_EQ(kDevDriverFailed, err) << c.name;
        EXPECT_TRUE(reports.contains(c.report)) << c.name;
    }
    // None of the refused names got as far as the dispatch entry, not even the file that was found
    // with the wrong magic.
    EXPECT_EQ(0, m_driver.tableCalls);
}

TEST_F(DeviceTest, DriversAreLookedForInTheSystemFolderFirst) {
    ExtCodeHeader elsewhere = MakeCode();
    ASSERT_EQ(mgNoErr, Register("/c/drivers", "serial", &elsewhere));
    // Held by pointer so that the setting can be taken away and replaced in the middle of the
    // test.
    auto config = std::make_unique<TestConfig>();
    config->SetPath("ZEMBROLRTDir", "/c/drivers");
    DevRef_t** dev = Open("serial", 0);
    ASSERT_NE(nullptr, dev);
    EXPECT_EQ(&m_code, (*dev)->driver);
    // Without this close the next open would return the same device again, since name and unit are
    // the same, and no folder would be searched.
    ASSERT_EQ(mgNoErr, DevClose(dev));
    // Only in the configured folder.
    ASSERT_EQ(mgNoErr, Register(kDevSystemFolder, "serial", nullptr));
    dev = Open("serial", 0);
    ASSERT_NE(nullptr, dev);
    EXPECT_EQ(&elsewhere, (*dev)->driver);
    ASSERT_EQ(mgNoErr, DevClose(dev));
    // Without the setting that folder is not searched.
    config.reset();
    EXPECT_EQ(nullptr, Open("serial", 0));
    // A relative folder is no folder to search.
    config = std::make_unique<TestConfig>();
    config->SetPath("ZEMBROLRTDir", "drivers");
    EXPECT_EQ(nullptr, Open("serial", 0));
}

TEST_F(DeviceTest, CloseWaitsForTheThreadsInsideTheDriver) {
    DevRef_t** dev = Open("serial", 0);
    // DevCtrlStat with 0 issues this operation, so the requester thread stops inside the driver.
    m_driver.blockOperation = kDevOpStatus;
    std::thread requester([&] {
        DevParamBlock pb{};
        EXPECT_EQ(kDevDone, DevCtrlStat(dev, &pb, 0, 0, 0));
    });
    // Closing may start only once the request is known to be inside the driver; otherwise the
    // close could win and the request would get kDevNotOpen.
    while (!m_driver.inside.load())
        std::this_thread::yield();
    // -1 stands for "DevClose has not returned yet".
    std::atomic<MgErr> closed{-1};
    std::thread closer([&] { closed.store(DevClose(dev)); });
    WSleep(50);
    EXPECT_EQ(-1, closed.load());
    m_driver.release.store(true);
    requester.join();
    closer.join();
    EXPECT_EQ(mgNoErr, closed.load());
    // "released" ahead of "close 0" proves the wait, whatever the timing of the threads.
    EXPECT_EQ((std::vector<std::string>{"open 0", "op 5 unit 0", "released", "close 0"}), m_driver.Log());
}

TEST_F(DeviceTest, SignalHandlersAreNotSupported) {
    EXPECT_EQ(mgNotSupported, SetSignalHandler(1, nullptr, nullptr));
}

TEST_F(DeviceTest, UninitClosesEveryDevice) {
    ASSERT_NE(nullptr, Open("serial", 0));
    ASSERT_NE(nullptr, Open("serial", 1));
    DevUninit();
    std::vector<std::string> log = m_driver.Log();
    ASSERT_EQ(4u, log.size());
    // The devices are closed in the reverse of the order in which they were opened.
    EXPECT_EQ("close 1", log[2]);
    EXPECT_EQ("close 0", log[3]);
    // Started again because TearDown calls DevUninit once more.
    ASSERT_EQ(mgNoErr, DevInit());
}

// The countdown thread changes the registers while the test looks at them, so they are read
// atomically.
uint32_t Read(uint32_t* reg) {
    return std::atomic_ref<uint32_t>(*reg).load();
}

// Global because the countdown procedures are lambdas without captures; SetUp puts it back to 0
// for each test.
std::atomic<int> gTicks{0};

class CountdownTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ThInit();
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        gTicks.store(0);
    }
    void TearDown() override {
        CDMgrFinish();
        CDSetProc(nullptr);
        CDSetSecondRegister(nullptr);
        EndOccurrences();
        // The interval is a global that the tests change, so it is put back for those that follow.
        gCDRIntervalTicks = 55;
    }
};

TEST_F(CountdownTest, ANegativeIntervalBecomesFiftyFive) {
    TestConfig config;
    config.SetLong("CDIntervalTicks", -1);
    config.SetBoolean("useAsyncDeviceCalls", false);
    // The setting and the interval start with values other than the expected ones, so the checks
    // show that CDMgrInit wrote both.
    gMGConfigSettings[30] = 1;
    gCDRIntervalTicks = 20;
    ASSERT_EQ(mgNoErr, CDMgrInit());
    EXPECT_EQ(55, gCDRIntervalTicks);
    EXPECT_EQ(0, gMGConfigSettings[30]);
    EXPECT_TRUE(CDMgrThreadRunning());
    // Initialised once.
    gCDRIntervalTicks = 7;
    EXPECT_EQ(mgNoErr, CDMgrInit());
    EXPECT_EQ(7, gCDRIntervalTicks);
    CDMgrFinish();
    EXPECT_FALSE(CDMgrThreadRunning());
}

// -1 means that the procedure has not run yet; the test waits for a value of 0 or more.
std::atomic<int32_t> gCountdownLevel{-1};

TEST_F(CountdownTest, TheThreadsLevelFollowsTheHardWaitKeys) {
    struct Case {
        bool veryHigh, timeCritical;
        // The level does not match the key's name: HardWaitVeryHigh gives kThHigh,
        // HardWaitTimeCritical gives kThVeryHigh, and with both off the level is kThCritical.
        int32_t level;
    } const cases[] = {{true, false, kThHigh}, {false, false, kThCritical}, {false, true, kThVeryHigh}};
    gCDRIntervalTicks = 1;
    for (Case const& k : cases) {
        TestConfig config;
        config.SetBoolean("HardWaitVeryHigh", k.veryHigh);
        config.SetBoolean("HardWaitTimeCritical", k.timeCritical);
        gCountdownLevel.store(-1);
        // The procedure runs on the countdown thread, so the current thread's priority is the
        // level being tested.
        CDSetProc([] { gCountdownLevel.store(ThThreadGetPriority(ThThreadGetCurrent())); });
        ASSERT_EQ(mgNoErr, CDMgrInit());
        EXPECT_TRUE(WaitFor([] { return gCountdownLevel.load() >= 0; }));
        EXPECT_EQ(k.level, gCountdownLevel.load()) << k.veryHigh << k.timeCritical;
        // The manager has to be finished in each pass, since a CDMgrInit on a running manager does
        // not read the keys again.
        CDMgrFinish();
    }
}

TEST_F(CountdownTest, RegistersCountDownToZeroAndStayThere) {
    gCDRIntervalTicks = 1;
    uint32_t second = 0;
    CDSetSecondRegister(&second);
    CDRegStore(5);
    ASSERT_EQ(mgNoErr, CDSetProc([] { gTicks.fetch_add(1); }));
    ASSERT_EQ(mgNoErr, CDMgrInit());
    EXPECT_TRUE(WaitFor([] { return Read(&gCDReg) == 0; }));
    int ticks = gTicks.load();
    // Waits three more ticks after the register reached zero. The registers are unsigned, so a
    // further decrement would show up as 0xFFFFFFFF.
    EXPECT_TRUE(WaitFor([ticks] { return gTicks.load() >= ticks + 3; }));
    EXPECT_EQ(0u, Read(&gCDReg));
    EXPECT_EQ(0u, Read(&second));
    std::atomic_ref<uint32_t>(second).store(2);
    EXPECT_TRUE(WaitFor([&second] { return Read(&second) == 0; }));
    // Counting from 5 to 0 takes at least five ticks.
    EXPECT_GE(gTicks.load(), 5);
}

std::atomic<bool> gHold{false};

TEST_F(CountdownTest, AThreadThatDoesNotStopIsReportedAndLeft) {
    gCDRIntervalTicks = 1;
    gHold.store(true);
    // The procedure does not return while gHold is set, so the thread cannot react to the request
    // to stop.
    CDSetProc([] {
        gTicks.fetch_add(1);
        while (gHold.load())
            WSleep(1);
    });
    ASSERT_EQ(mgNoErr, CDMgrInit());
    // Makes sure the thread is held inside the procedure before CDMgrFinish is called.
    ASSERT_TRUE(WaitFor([] { return gTicks.load() > 0; }));
    {
        CapturedReports reports;
        CDMgrFinish();
        EXPECT_TRUE(reports.contains("CDMgrFinish: countdown thread stalled"));
    }
    // Once let go, the thread must still end by itself, although CDMgrFinish gave up waiting for
    // it.
    gHold.store(false);
    EXPECT_TRUE(WaitFor([] { return !CDMgrThreadRunning(); }));
}

}  // namespace ZB_FILE_LOCAL
