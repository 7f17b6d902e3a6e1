// The test harness: checks and their failure records, suite and test reports
// in their exact layout, exceptions counted as failures, streams handed to
// tests, the registry of suites by name and the runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <list>
#include <stdexcept>
#include <string>

#include "manager/diag/TestHarness.h"
#include "manager/diag/TestSuites.h"

namespace ZB_FILE_LOCAL {

// Stream that keeps its text in memory and counts flushes, so a test can compare a report
// character by character.
class CaptureStream : public OutStream {
public:
    OutStream& write(char const* text) override {
        m_text += text;
        return *this;
    }
    OutStream& put(char c) override {
        m_text += c;
        return *this;
    }
    OutStream& flush() override {
        ++m_flushes;
        return *this;
    }
    // The swap leaves m_text empty, so each call returns just what was written since the last one.
    // The flush count is not reset.
    std::string Take() {
        std::string t;
        t.swap(m_text);
        return t;
    }
    int Flushes() const { return m_flushes; }

private:
    std::string m_text;
    int m_flushes = 0;
};

// A test that makes the given numbers of passing and failing checks.
class CountingTest : public ::Test {
public:
    // Leaving the stream null makes a test without a stream of its own, which Suite::addTest then
    // gives the suite's stream.
    CountingTest(std::string name, int passes, int fails, OutStream* stream = nullptr)
        : ::Test(std::move(name), stream), m_passes(passes), m_fails(fails) {}
    void run() override {
        ++m_runs;
        // The condition holds for each i, so the loop records exactly m_passes passes.
        for (int i = 0; i < m_passes; ++i)
            ZB_TEST(i >= 0);
        for (int i = 0; i < m_fails; ++i)
            doTest(false, "x", "a", 7);
    }
    int Runs() const { return m_runs; }

private:
    int m_passes;
    int m_fails;
    int m_runs = 0;
};

// Records one pass and then always throws, to show that checks made before an exception still
// count.
class ThrowingTest : public ::Test {
public:
    ThrowingTest(std::string name, bool standard) : ::Test(std::move(name)), m_standard(standard) {}
    void run() override {
        ZB_TEST(true);
        if (m_standard)
            throw std::runtime_error("boom");
        // An int is not a std::exception, so a handler for that type alone would let it through.
        throw 42;
    }

private:
    bool m_standard;
};

// Counts live objects in an int owned by the test, which must outlive the objects. This makes
// deletion by Suite::free visible.
class CountedTest : public ::Test {
public:
    explicit CountedTest(int* alive) : ::Test("counted"), m_alive(alive) { ++*m_alive; }
    ~CountedTest() override { --*m_alive; }
    void run() override {}

private:
    int* m_alive;
};

// The suite registered under the name, registered on first use.
Suite* Registered(std::string const& name) {
    // Registering a name twice asserts and the registry lasts for the whole process, so a name
    // already entered by another test or an earlier repeat is reused.
    if (Suite* s = MapSingleton::object().find(name))
        return s;
    auto* s = new Suite(name);
    registerSuite(s);
    return s;
}

TEST(TestHarnessTest, ASuiteReportHasItsExactLayout) {
    CaptureStream out;
    Suite io("io", &out);
    // These tests live on the stack and the suite holds only their addresses, so free, which
    // deletes the tests, must not be called on it.
    CountingTest t1("t1", 3, 0), t2("t2", 1, 2);
    io.addTest(&t1);
    io.addTest(&t2);
    io.run();
    // Throws away the failure records printed by the run, so that the comparison below sees the
    // report alone.
    out.Take();
    // The report returns the sum of the failures, 0 + 2. Its rule is as long as the title line: 8
    // characters plus the name, so 10 for "io".
    EXPECT_EQ(io.report(), 2);
    EXPECT_EQ(out.Take(),
              "Suite \"io\"\n"
              "==========\n"
              "Test \"t1\":\n"
              "\tPassed: 3\tFailed: 0\n"
              "Test \"t2\":\n"
              "\tPassed: 1\tFailed: 2\n"
              "==========\n");
    EXPECT_EQ(io.getNumPassed(), 4);
    EXPECT_EQ(io.getNumFailed(), 2);
}

TEST(TestHarnessTest, AnUnnamedSuiteHasARuleOfEight) {
    CaptureStream out;
    Suite unnamed("", &out);
    EXPECT_EQ(unnamed.report(), 0);
    EXPECT_EQ(out.Take(), "Suite \"\"\n========\n========\n");
}

TEST(TestHarnessTest, ATestWithoutAStreamPrintsNothingButCounts) {
    CaptureStream out;
    Suite s("quiet", &out);
    CountingTest t("t", 1, 3);
    s.addTest(&t);
    // Must come after addTest, which would otherwise fill the empty stream with the suite's.
    t.setStream(nullptr);
    s.run();
    EXPECT_EQ(out.Take(), "");
    EXPECT_EQ(t.report(), 3);
    EXPECT_EQ(s.report(), 3);
    // The test leaves no lines in the suite's report, yet its 3 failures are part of the returned
    // number.
    EXPECT_EQ(out.Take(), "Suite \"quiet\"\n=============\n=============\n");

    Suite silent("silent");
    CountingTest u("u", 0, 2);
    silent.addTest(&u);
    silent.run();
    EXPECT_EQ(silent.report(), 2);
}

TEST(TestHarnessTest, AFailedCheckPrintsItsRecord) {
    CaptureStream out;
    CountingTest t("t", 0, 1, &out);
    t.run();
    EXPECT_EQ(out.Take(), "\nt failure: (x) , a (line 7)\n");
    // One flush for the failure record; the report below adds the second.
    EXPECT_EQ(out.Flushes(), 1);
    EXPECT_EQ(t.getNumFailed(), 1);
    t.report();
    EXPECT_EQ(out.Take(), "Test \"t\":\n\tPassed: 0\tFailed: 1\n");
    EXPECT_EQ(out.Flushes(), 2);
}

TEST(TestHarnessTest, AnExceptionCountsAsOneFailureAndLaterTestsStillRun) {
    CaptureStream out;
    Suite s("throws", &out);
    ThrowingTest standard("std", true), other("int", false);
    CountingTest after("after", 2, 0);
    s.addTest(&standard);
    s.addTest(&other);
    s.addTest(&after);
    s.run();
    EXPECT_EQ(standard.getNumFailed(), 1);
    EXPECT_EQ(standard.getNumPassed(), 1);
    EXPECT_EQ(other.getNumFailed(), 1);
    EXPECT_EQ(after.Runs(), 1);
    EXPECT_EQ(after.getNumPassed(), 2);
    std::string text = out.Take();
    // The record names the suite's source file because the suite catches the exception, not the
    // test. The search stops before the line number, so edits to that file don't break it.
    EXPECT_NE(text.find("std failure: (test execution threw an exception) , manager/suite.cpp (line "),
              std::string::npos)
        << text;
    // A second run starts the counters again.
    s.run();
    EXPECT_EQ(standard.getNumFailed(), 1);
    // One failure from each throwing test. Without the reset at the start of a run it would be 4.
    EXPECT_EQ(s.getNumFailed(), 2);
}

TEST(TestHarnessTest, AddingGivesTheSuitesStreamAndResets) {
    CaptureStream suiteOut, ownOut, later;
    Suite s("streams", &suiteOut);
    CountingTest bare("bare", 1, 0), own("own", 1, 0, &ownOut);
    // Run before it is added, so that there is a count of 1 for addTest to clear.
    bare.run();
    EXPECT_EQ(bare.getNumPassed(), 1);
    s.addTest(&bare);
    s.addTest(&own);
    EXPECT_EQ(bare.getNumPassed(), 0);
    EXPECT_EQ(bare.getStream(), &suiteOut);
    // Adding keeps a stream the test already has, but setStream on the suite replaces it for both
    // tests.
    EXPECT_EQ(own.getStream(), &ownOut);
    s.setStream(&later);
    EXPECT_EQ(bare.getStream(), &later);
    EXPECT_EQ(own.getStream(), &later);
    EXPECT_THROW(s.addTest(nullptr), TestSuiteError);
    try {
        s.addTest(nullptr);
    } catch (TestSuiteError const& e) {
        EXPECT_STREQ(e.what(), "Null test in Suite::addTest");
    }
    EXPECT_EQ(s.getNumPassed(), 0);

    Suite copy("copy");
    copy.addSuite(s);
    copy.run();
    // addSuite shares the tests instead of copying them, so running the copy raises the counts
    // seen through the first suite: 1 + 1.
    EXPECT_EQ(s.getNumPassed(), 2);  // the same test objects
}

TEST(TestHarnessTest, FreeDestroysTheTestsAndEmptiesTheSlots) {
    int alive = 0;
    Suite s("free");
    // The tests must come from new, as free deletes them.
    for (int i = 0; i < 3; ++i)
        s.addTest(new CountedTest(&alive));
    EXPECT_EQ(alive, 3);
    s.free();
    EXPECT_EQ(alive, 0);
    Suite copy("after free");
    copy.addSuite(s);  // empty slots are passed over
    EXPECT_EQ(copy.getNumFailed(), 0);
}

TEST(TestHarnessTest, NumbersPrintInDecimal) {
    CaptureStream out;
    // The "%d" inside the string must come out unchanged, and endl adds the newline and one flush.
    out << -5L << ' ' << 2147483647L << ' ' << std::string("s%d") << endl;
    EXPECT_EQ(out.Take(), "-5 2147483647 s%d\n");
    EXPECT_EQ(out.Flushes(), 1);
}

TEST(TestHarnessTest, TheStandardOutputStreamPrintsTextAsItIs) {
    testing::internal::CaptureStdout();
    PrintfOutStream out;
    // The percent sign shows that the text is not used as a format.
    out << "100% " << 'x' << 12L << endl;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% x12\n");
}

TEST(TestHarnessTest, TheRegistryKeepsTheFirstSuiteOfAName) {
    Suite* first = Registered("a");
    Suite second("a");
    try {
        // The duplicate has to be refused before it is stored: second is a local, and the registry
        // would be left with a dangling pointer.
        MapSingleton::object().add("a", &second);
        ADD_FAILURE() << "a duplicate was entered";
    } catch (DupRegistrationError const& e) {
        EXPECT_STREQ(e.what(), "duplicate suite registered");
    }
    EXPECT_EQ(MapSingleton::object().find("a"), first);
    // Names are compared with their case.
    EXPECT_EQ(MapSingleton::object().find("A"), nullptr);
}

TEST(TestHarnessDeathTest, RegisteringADuplicateNameAsserts) {
    // gtest runs suites whose names end in DeathTest first, so this test can't count on another
    // one to have registered the name.
    Registered("a");
    // The statement runs in a child process, so the registry of this process is not changed by it.
    EXPECT_DEATH(registerSuite(new Suite("a")), "false");
}

TEST(TestHarnessTest, SuiteNamesComeInByteOrder) {
    for (char const* name : {"ab", "B", "a"})
        Registered(name);
    std::list<std::string> names = getSuiteNames();
    std::list<std::string> ours;
    // The registry also holds suites of other tests, so only the three names at issue are
    // compared. Byte order puts "B" (0x42) before "a" (0x61), and "a" before the longer "ab".
    for (std::string const& n : names)
        if (n == "a" || n == "ab" || n == "B")
            ours.push_back(n);
    EXPECT_EQ(ours, (std::list<std::string>{"B", "a", "ab"}));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

// The suite registered under the name with the one test, which lives to the
// exit as the registry keeps the suite; a later run of the process's tests
// finds it as it was.
void RegisteredWith(char const* name, ::Test& test) {
    // An early return also keeps the test from being added a second time, which would count its
    // checks twice.
    if (MapSingleton::object().find(name))
        return;
    Registered(name)->addTest(&test);
}

TEST(TestHarnessTest, ARunnerTakesTheRegisteredSuitesInItsOrder) {
    // Static because the registered suites keep pointers to them after this test returns.
    static CountingTest ta("ta", 2, 1), tb("tb", 1, 0);
    RegisteredWith("runner.a", ta);
    RegisteredWith("runner.b", tb);
    // The runner follows this list, not the order of the registry, and passes over "runner.zz",
    // which is not registered.
    SuiteRunner runner({"runner.b", "runner.zz", "runner.a"});
    CaptureStream out;
    runner.setStream(&out);
    EXPECT_EQ(runner.getStream(), &out);
    runner.run();
    out.Take();
    EXPECT_EQ(runner.report(), 1);
    std::string text = out.Take();
    EXPECT_NE(text.find("Suite \"runner.b\""), std::string::npos);
    EXPECT_LT(text.find("Suite \"runner.b\""), text.find("Suite \"runner.a\""));
    EXPECT_EQ(runner.getNumPassed(), 3);
    EXPECT_EQ(runner.getNumFailed(), 1);
    // The registered suites and static tests outlive the local stream, so it is taken away from
    // them before it is destroyed.
    runner.setStream(nullptr);
}

}  // namespace ZB_FILE_LOCAL
