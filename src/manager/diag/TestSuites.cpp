#include "manager/diag/TestSuites.h"

namespace {

constexpr char kSourceFile[] = "manager/suite.cpp";

}  // namespace

Test* Suite::Slot(std::size_t i) const {
    HarnessAssert(m_tests[i] != nullptr, "m_tests[i]", kSourceFile, __LINE__, __func__);
    return m_tests[i];
}

void Suite::addTest(Test* test) {
    if (!test)
        throw TestSuiteError("Null test in Suite::addTest");
    if (m_stream && !test->getStream())
        test->setStream(m_stream);
    m_tests.push_back(test);
    test->reset();
}

void Suite::addSuite(Suite const& other) {
    for (Test* test : other.m_tests)
        if (test)
            addTest(test);
}

void Suite::setStream(OutStream* stream) {
    m_stream = stream;
    for (Test* test : m_tests)
        if (test)
            test->setStream(stream);
}

void Suite::free() {
    for (Test*& test : m_tests) {
        delete test;
        test = nullptr;
    }
}

void Suite::run() {
    reset();
    for (std::size_t i = 0; i < m_tests.size(); ++i) {
        Test* test = Slot(i);
        try {
            test->run();
        } catch (...) {
            test->doFail("test execution threw an exception", kSourceFile, __LINE__);
        }
    }
}

long Suite::report() const {
    if (!m_stream)
        return getNumFailed();
    std::string rule(m_name.size() + 8, '=');
    *m_stream << "Suite \"" << m_name << "\"\n" << rule << '\n';
    long failed = 0;
    for (std::size_t i = 0; i < m_tests.size(); ++i)
        failed += Slot(i)->report();
    *m_stream << rule << '\n';
    return failed;
}

long Suite::getNumPassed() const {
    long passed = 0;
    for (std::size_t i = 0; i < m_tests.size(); ++i)
        passed += Slot(i)->getNumPassed();
    return passed;
}

long Suite::getNumFailed() const {
    long failed = 0;
    for (std::size_t i = 0; i < m_tests.size(); ++i)
        failed += Slot(i)->getNumFailed();
    return failed;
}

void Suite::reset() {
    for (std::size_t i = 0; i < m_tests.size(); ++i)
        Slot(i)->reset();
}

SuiteRunner::SuiteRunner(std::list<std::string> const& names) {
    for (std::string const& name : names)
        if (Suite* suite = MapSingleton::object().find(name))
            m_suites.push_back(suite);
}

void SuiteRunner::setStream(OutStream* stream) {
    for (Suite* suite : m_suites)
        suite->setStream(stream);
    m_stream = stream;
}

void SuiteRunner::run() {
    for (Suite* suite : m_suites)
        suite->run();
}

long SuiteRunner::report() const {
    long failed = 0;
    for (Suite* suite : m_suites)
        failed += suite->report();
    return failed;
}

long SuiteRunner::getNumPassed() const {
    long passed = 0;
    for (Suite* suite : m_suites)
        passed += suite->getNumPassed();
    return passed;
}

long SuiteRunner::getNumFailed() const {
    long failed = 0;
    for (Suite* suite : m_suites)
        failed += suite->getNumFailed();
    return failed;
}
