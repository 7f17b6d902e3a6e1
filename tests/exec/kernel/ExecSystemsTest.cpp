// The configuration of the execution systems: thread counts from the
// compiled table and the configuration tokens, the system that serves each
// number, the thread-configuration record, and the per-context information.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "exec/sched/ExecConfiguration.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/support/ExecTestSupport.h"
#include "manager/config/ZBConfigSettings.h"

namespace ZB_FILE_LOCAL {

// Checks what the scheduler's tables hold once the fixture has set them up. A derived fixture puts
// its tokens into m_config in Configure, and its tests then read the thread counts, the mapping
// from a number to the system that serves it, and the flags that say where the counts came from.
// The ConfigExec tests move the same counts through a record of 28 words in a handle, from the
// running configuration or to and from the file. The last tests read and change state kept per
// context, so they put back what they changed.
int32_t Threads(int32_t system) {
    return GetExecConfiguration().systems[system].threads;
}

class DefaultSystemsTest : public ExecSystemsTest {};

TEST_F(DefaultSystemsTest, WithoutConfigurationTheTableApplies) {
    ExecSystemTables& t = GetExecSystemTables();
    // Each of the five classes has 0 + 4 + 4 + 4 + 1 = 13 threads, which makes 65; the one context
    // beyond them belongs to the user interface system.
    EXPECT_EQ(t.nEContexts - 1, 65);
    // The 128 further places are for extra systems, whose numbers run from 26 to 153.
    EXPECT_EQ(t.nECs, 66 + 128);
    // Systems without threads are not counted: four of the five in each class have some, so 5 * 4
    // = 20 besides system 0.
    EXPECT_EQ(t.nTotalExecSystems, 1 + 20);
    EXPECT_EQ(t.contextsInUse.load(), 66);
    for (int32_t base : {1, 6, 11, 16, 21}) {
        EXPECT_EQ(Threads(base), 0) << base;
        EXPECT_EQ(Threads(base + 1), 4) << base;
        EXPECT_EQ(Threads(base + 2), 4) << base;
        EXPECT_EQ(Threads(base + 3), 4) << base;
        EXPECT_EQ(Threads(base + 4), 1) << base;
        // The first system of a class has no threads, so the next one up serves its number.
        EXPECT_EQ(RealExecSystem(base), base + 1) << base;
    }
    // Priority 0 of the standard class is system 1, which is empty, so 2 answers.
    EXPECT_EQ(SystemForPriorityAndClass(0, kStandardClass), 2);
    // Class 2 begins at system 6, and priority 1 is one further: 6 + 1 = 7.
    EXPECT_EQ(SystemForPriorityAndClass(1, 2), 7);
    EXPECT_EQ(SystemForPriorityAndClass(kSubroutinePriority, kSameAsCallerClass), 2);
    EXPECT_EQ(SystemForPriorityAndClass(4, 0), 0);
    EXPECT_EQ(RealExecSystem(0), 0);
    // An extra number is valid with its base bits set, and the result is the plain number; the
    // same 26 without them gives -1.
    EXPECT_EQ(RealExecSystem(kExtraSystemBase | 26), 26);
    EXPECT_EQ(RealExecSystem(26), -1);
    EXPECT_EQ(gZBConfigSettings.defaultThreadCount, 4);
    EXPECT_EQ(GetExecConfiguration().factDefaultsUsed, 1);
    ExecContext* const ui = UIExecContext();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(GetCurrentEC(), ui);
    EXPECT_EQ(CurrentECIsUISystem(), 1);
    EXPECT_EQ(ui->handleOS, 1);
    EXPECT_EQ(ui->priority, 1);
    ExecContext* const first7 = FirstContextOfSystem(7);
    ASSERT_NE(first7, nullptr);
    EXPECT_EQ(first7->system, 7);
    EXPECT_EQ(first7->execClass, 2);
    EXPECT_EQ(first7->priority, 1);
    EXPECT_EQ(first7->runQueue, RunQueueOfSystem(7));
    EXPECT_EQ(RunQueueOfSystem(7)->nThreads, 4);
    // The contexts and their queue exist from the start, while the threads come later, so a null
    // thread is normal here.
    EXPECT_EQ(first7->thread, nullptr);
}

TEST_F(DefaultSystemsTest, TheNumbersOfExtraSystemsAreOnlyThoseOfTheirRange) {
    for (int32_t n : {0, 1, 25, kExtraSystemBase | 26, kExtraSystemBase | 153})
        EXPECT_TRUE(ValidExecSystem(n)) << std::hex << n;
    int32_t const negative = INT32_MIN;
    // These sit just outside the ranges: 26 and 153 lack the base bits, 25 and 154 are one off
    // either end. The sign bit must spoil a number too, even when the bits below it name a valid
    // system.
    for (int32_t n : {-1, 26, 153, kExtraSystemBase | 25, kExtraSystemBase | 154, kExtraSystemBase | 0x10000,
                      negative | kExtraSystemBase | 26, negative | kExtraSystemBase | 153, negative | 1}) {
        EXPECT_FALSE(ValidExecSystem(n)) << std::hex << n;
        EXPECT_FALSE(IsExtraSystem(n)) << std::hex << n;
    }
}

class NoThreadsTest : public ExecSystemsTest {
    // Token 139 is the default count; a zero there empties every system except the user
    // interface's.
    void Configure() override { m_config.SetLong("token139", 0); }
};

TEST_F(NoThreadsTest, ADefaultCountOfZeroLeavesOnlyTheUserInterfaceSystem) {
    ExecSystemTables& t = GetExecSystemTables();
    EXPECT_EQ(t.nEContexts, 1);
    EXPECT_EQ(t.nTotalExecSystems, 1);
    for (int32_t n = 0; n < kNumStandardSystems; ++n)
        EXPECT_EQ(RealExecSystem(n), 0) << n;
    // Work sent to a system without threads still has a queue that is served, here that of system
    // 0.
    EXPECT_EQ(RunQueueOfSystem(13), RunQueueOfSystem(0));
    EXPECT_EQ(GetExecConfiguration().factDefaultsUsed, 0);
}

class CustomCountsTest : public ExecSystemsTest {
    void Configure() override {
        // The token of a system is 139 plus its number, so token 149 belongs to system 10. The -7
        // is kept as -1, the value that puts the single counts into force.
        m_config.SetLong("token139", -7);
        m_config.SetLong("token141", 2);   // system 2
        m_config.SetLong("token142", 0);   // system 3
        m_config.SetLong("token146", 0);   // system 7
        m_config.SetLong("token147", 0);   // system 8
        m_config.SetLong("token148", 0);   // system 9
        m_config.SetLong("token149", 3);   // system 10
    }
};

TEST_F(CustomCountsTest, MinusOneAppliesTheCountsOfTheSystems) {
    EXPECT_EQ(GetExecConfiguration().nParallelExecs, -1);
    EXPECT_EQ(Threads(2), 2);
    EXPECT_EQ(Threads(3), 0);
    EXPECT_EQ(Threads(10), 3);
    EXPECT_EQ(Threads(4), 4);  // -1 in the table: the processors
    // System 3 is empty, so the priority below it in the same class takes over.
    EXPECT_EQ(RealExecSystem(3), 2);
    // Systems 7 to 9 are empty. Number 7 leaves its class for system 2, the standard one of the
    // same priority, although system 10 has 3 threads.
    EXPECT_EQ(RealExecSystem(7), 2);
    // Into the standard class at the number's own priority.
    EXPECT_EQ(RealExecSystem(8), 2);
    // Number 9 goes to system 4, which has threads, so the search ends there; number 8 goes to 3,
    // finds it empty, and needs the further step to 2.
    EXPECT_EQ(RealExecSystem(9), 4);
    EXPECT_EQ(GetExecConfiguration().customConfigInFile, 1);
}

class ComparedCountsTest : public ExecSystemsTest {
    void Configure() override { m_config.SetLong("token141", 2); }
};

TEST_F(ComparedCountsTest, WithoutMinusOneTheCountsAreOnlyCompared) {
    // Token 139 is absent, so the 2 for this system is noticed in customConfigInFile but the
    // table's 4 stays.
    EXPECT_EQ(Threads(2), 4);
    EXPECT_EQ(GetExecConfiguration().customConfigInFile, 1);
    EXPECT_EQ(GetExecConfiguration().factDefaultsUsed, 1);
}

class HardWaitTest : public ExecSystemsTest {
    void Configure() override {
        m_config.SetBoolean("HardWaitVeryHigh", true);
        m_config.SetLong("token143", 2);  // system 4 keeps its own
    }
};

TEST_F(HardWaitTest, HardWaitsGiveTheHighSystemsOneThread) {
    // The token's mere presence spares system 4 from the cut to one thread. Its value 2 is not
    // applied either, because token 139 is not -1.
    EXPECT_EQ(Threads(4), 4);
    // These are priority 3 in the four other classes, each 5 further on.
    for (int32_t n : {9, 14, 19, 24})
        EXPECT_EQ(Threads(n), 1) << n;
    EXPECT_EQ(Threads(3), 4);
    EXPECT_EQ(Threads(5), 1);
}

class ConfigExecTest : public ExecSystemsTest {
protected:
    void SetUp() override {
        ExecSystemsTest::SetUp();
        // Two words are too few for the record on purpose: ConfigExec has to resize the handle.
        m_h = DSNewHClr(8);
        ASSERT_NE(m_h, nullptr);
    }
    void TearDown() override {
        DSDisposeHandle(m_h);
        ExecSystemsTest::TearDown();
    }
    int32_t Word(int32_t i) const {
        int32_t v;
        // The handle is dereferenced on each call, because ConfigExec may resize the block and a
        // kept pointer could go stale.
        std::memcpy(&v, *m_h + 4 * i, 4);
        return v;
    }
    void SetWord(int32_t i, int32_t v) { std::memcpy(*m_h + 4 * i, &v, 4); }

    UHandle m_h = nullptr;
};

TEST_F(ConfigExecTest, TheRecordHoldsTheRunningConfiguration) {
    ASSERT_EQ(ConfigExec(m_h, 0), mgNoErr);
    ASSERT_EQ(DSGetHandleSize(m_h), 28 * 4);
    // The count leaves out its own word: 28 words in the record, 27 after the first.
    EXPECT_EQ(Word(0), 27);
    EXPECT_EQ(Word(1), 0);
    EXPECT_EQ(Word(2), 4);
    // Word i holds the count of system i, so word 5 is the single thread of system 5.
    EXPECT_EQ(Word(5), 1);
    // Word 26 stands for token 139, and -2 says that the key is absent.
    EXPECT_EQ(Word(26), -2);
    EXPECT_EQ(Word(27), 4);
    EXPECT_EQ(ConfigExec(m_h, 3), mgArgErr);
    EXPECT_EQ(ConfigExec(nullptr, 0), mgArgErr);
}

TEST_F(ConfigExecTest, FromTheFileAbsentKeysAreMinusTwo) {
    // Set after SetUp, so the running configuration keeps 1 for system 5 and the 2 can come from
    // the file alone.
    m_config.SetLong("token144", 2);
    ASSERT_EQ(ConfigExec(m_h, 1), mgNoErr);
    EXPECT_EQ(Word(5), 2);
    EXPECT_EQ(Word(4), -2);
    EXPECT_EQ(Word(26), -2);
}

TEST_F(ConfigExecTest, WritingBackNeedsTheCountWordAndMinusOne) {
    DSSetHandleSize(m_h, 28 * 4);
    // The size is right here, so the refusal is due to the count word.
    SetWord(0, 5);
    EXPECT_EQ(ConfigExec(m_h, 2), mgArgErr);
    // Reading the running configuration first gives a record with a valid count word, which the
    // edits below keep.
    ASSERT_EQ(ConfigExec(m_h, 0), mgNoErr);
    SetWord(26, -1);
    SetWord(3, 7);
    // A -2 in a system's word leaves its key absent, as the read back into words[4] shows.
    SetWord(4, -2);
    ASSERT_EQ(ConfigExec(m_h, 2), mgNoErr);
    // A second handle is read into, so the values compared come from the file and not from the
    // record just written.
    UHandle back = DSNewHClr(28 * 4);
    ASSERT_EQ(ConfigExec(back, 1), mgNoErr);
    int32_t words[28];
    std::memcpy(words, *back, sizeof words);
    EXPECT_EQ(words[26], -1);
    EXPECT_EQ(words[3], 7);
    EXPECT_EQ(words[4], -2);
    EXPECT_EQ(words[2], 4);
    EXPECT_EQ(GetExecConfiguration().customConfigInFile, 1);
    // Without -1 in word 26 the single counts are not kept: word 3 still holds 7 in the record,
    // yet it reads back as -2.
    SetWord(26, -2);
    ASSERT_EQ(ConfigExec(m_h, 2), mgNoErr);
    ASSERT_EQ(ConfigExec(back, 1), mgNoErr);
    std::memcpy(words, *back, sizeof words);
    EXPECT_EQ(words[26], -2);
    EXPECT_EQ(words[3], -2);
    DSDisposeHandle(back);
}

TEST_F(ConfigExecTest, WritingBackAnUnshapedRecordResizesItAndRefusesIt) {
    struct Case {
        int32_t bytes;
        int32_t count;
    };
    // The cases are a short record whose count agrees with its size, a full one with a wrong
    // count, and two much shorter ones, the first with the right count 27.
    for (Case const& c : {Case{27 * 4, 26}, Case{28 * 4, 5}, Case{8, 27}, Case{4, 0}}) {
        ASSERT_EQ(DSSetHandleSize(m_h, c.bytes), mgNoErr);
        SetWord(0, c.count);
        EXPECT_EQ(ConfigExec(m_h, 2), mgArgErr) << c.bytes << " " << c.count;
        EXPECT_EQ(DSGetHandleSize(m_h), 28 * 4) << c.bytes << " " << c.count;
        // A count of 27 is cleared on refusal. Otherwise the resized record would look well
        // formed, and the second call below would accept it with zeros for counts.
        EXPECT_EQ(Word(0), c.count == 27 ? 0 : c.count) << c.bytes;
        if (c.bytes < 28 * 4) {
            EXPECT_EQ(Word(27), 0) << c.bytes;
        }
        EXPECT_EQ(ConfigExec(m_h, 2), mgArgErr) << c.bytes << " " << c.count;
    }
}

TEST_F(DefaultSystemsTest, TheInformationWordOfTheCallingContext) {
    uint32_t block[2] = {0x11, 0x22};
    // No block is attached yet, so both reads give 0.
    EXPECT_EQ(GetSetZBInfo(0, 0), 0);
    EXPECT_EQ(GetSetZBInfo(3, 0), 0);
    EXPECT_EQ(GetSetZBInfo(2, reinterpret_cast<intptr_t>(block)), 0);
    EXPECT_EQ(GetSetZBInfo(0, 0), 0x11);
    // Selector 1 returns the old word, 0x11, and writes the new one straight into the caller's
    // block.
    EXPECT_EQ(GetSetZBInfo(1, 0x33), 0x11);
    EXPECT_EQ(block[0], 0x33u);
    EXPECT_EQ(GetSetZBInfo(3, 0), reinterpret_cast<intptr_t>(&block[1]));
    intptr_t const* const internals = reinterpret_cast<intptr_t const*>(GetSetZBInfo(4, 0));
    ASSERT_NE(internals, nullptr);
    EXPECT_EQ(internals[0], reinterpret_cast<intptr_t>(GetExecSystemTables().rq));
    EXPECT_EQ(internals[1], reinterpret_cast<intptr_t>(GetExecSystemTables().ec));
    EXPECT_EQ(GetSetZBInfo(5, 1), 0);
    EXPECT_EQ(GetSetZBInfo(-1, 1), 0);
    // The block is a local array, so it is detached before the test returns; the context would
    // otherwise keep a pointer into a dead stack frame.
    GetSetZBInfo(2, 0);
    EXPECT_EQ(GetSetZBInfo(0, 0), 0);
}

TEST_F(DefaultSystemsTest, TheOSHandlingFlagIsTakenAndSet) {
    ExecContext* const c = FirstContextOfSystem(2);
    EXPECT_EQ(GetHandleOS(c), 1);
    // TakeHandleOS returns the value from before the call: taking 0 still answers 1, and the next
    // read shows 0.
    EXPECT_EQ(TakeHandleOS(c, 1), 1);
    EXPECT_EQ(TakeHandleOS(c, 0), 1);
    EXPECT_EQ(GetHandleOS(c), 0);
    SetHandleOS(c, 1);
    EXPECT_EQ(GetHandleOS(c), 1);
    EXPECT_EQ(NoContextHasTraceFlags(), 1);
    // One context with a flag is enough to turn the answer to 0.
    c->traceFlags = 2;
    EXPECT_EQ(NoContextHasTraceFlags(), 0);
    c->traceFlags = 0;
}

}  // namespace ZB_FILE_LOCAL
