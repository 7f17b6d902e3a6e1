// The assertion routine is declared only while assertions are on.
#undef NDEBUG
#include <assert.h>

#include "manager/diag/TestHarness.h"

#include <cstdio>

#include "manager/diag/TestSuites.h"
#include "manager/format/PrintfEntry.h"

namespace {

constexpr char kSourceFile[] = "manager/TestHarness.cpp";

}  // namespace

OutStream& PrintfOutStream::write(char const* text) {
    std::printf("%s", text);
    return *this;
}

OutStream& PrintfOutStream::put(char c) {
    std::printf("%c", c);
    return *this;
}

OutStream& PrintfOutStream::flush() {
    std::fflush(stdout);
    return *this;
}

OutStream& operator<<(OutStream& s, char const* text) {
    return s.write(text);
}

OutStream& operator<<(OutStream& s, char c) {
    return s.put(c);
}

OutStream& operator<<(OutStream& s, std::string text) {
    return s.write(text.c_str());
}

OutStream& operator<<(OutStream& s, long value) {
    char text[32];
    SNPrintf(reinterpret_cast<unsigned char*>(text), sizeof text, reinterpret_cast<unsigned char const*>("%lld"),
             static_cast<long long>(value));
    return s.write(text);
}

OutStream& operator<<(OutStream& s, OutStream& (*manipulator)(OutStream&)) {
    return manipulator(s);
}

OutStream& endl(OutStream& s) {
    return s.put('\n').flush();
}

void HarnessAssert(bool condition, char const* text, char const* file, unsigned line, char const* function) {
    if (!condition)
        __assert_fail(text, file, line, function);
}

Test::~Test() = default;

void Test::setStream(OutStream* stream) {
    m_stream = stream;
}

void Test::reset() {
    m_nPass = 0;
    m_nFail = 0;
}

void Test::doTest(bool condition, std::string const& label, char const* file, long line) {
    if (condition)
        ++m_nPass;
    else
        doFail(label, file, line);
}

void Test::doFail(std::string const& label, char const* file, long line) {
    ++m_nFail;
    if (!m_stream)
        return;
    *m_stream << endl << m_name << " failure: (" << label << ") , " << file << " (line " << line << ")\n";
}

long Test::report() const {
    if (m_stream) {
        *m_stream << "Test \"" << m_name << "\":\n"
                  << "\tPassed: " << static_cast<long>(m_nPass) << "\tFailed: " << static_cast<long>(m_nFail)
                  << endl;
    }
    return m_nFail;
}

MapSingleton& MapSingleton::object() {
    static MapSingleton m_registry;
    return m_registry;
}

MapSingleton::~MapSingleton() {
    for (auto& [name, suite] : m_suites)
        delete suite;
}

void MapSingleton::add(std::string const& name, Suite* suite) {
    if (m_suites.count(name))
        throw DupRegistrationError("duplicate suite registered");
    m_suites.emplace(name, suite);
}

Suite* MapSingleton::find(std::string const& name) const {
    auto it = m_suites.find(name);
    return it == m_suites.end() ? nullptr : it->second;
}

std::list<std::string> MapSingleton::names() const {
    std::list<std::string> names;
    for (auto const& entry : m_suites)
        names.push_back(entry.first);
    return names;
}

void registerSuite(Suite* suite) {
    try {
        MapSingleton::object().add(suite->getName(), suite);
    } catch (DupRegistrationError const&) {
        HarnessAssert(false, "false", kSourceFile, __LINE__, __func__);
    }
}

std::list<std::string> getSuiteNames() {
    return MapSingleton::object().names();
}
