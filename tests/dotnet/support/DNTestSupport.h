// Holders and checks for the .NET name and reference tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "dotnet/DNAssemblyName.h"
#include "dotnet/DNTypeName.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/MemoryManager.h"
#include "support/ProcessZone.h"

using OwnedAssemblyName = std::unique_ptr<DNAssemblyName>;
using OwnedTypeName = std::unique_ptr<DNTypeName>;

// The parse's result, or the code and text of the exception it raised.
struct Outcome {
    MgErr result = mgNoErr;
    bool raised = false;
    std::string detail;
};

inline Outcome Attempt(std::function<MgErr()> const& step) {
    Outcome o;
    try {
        o.result = step();
    } catch (ZBExcept const& e) {
        o.raised = true;
        o.result = e.err();
        o.detail = e.diag();
    }
    return o;
}

inline void ExpectOutcome(Outcome const& got, Outcome const& expected) {
    EXPECT_EQ(got.result, expected.result);
    EXPECT_EQ(got.raised, expected.raised);
    EXPECT_EQ(got.detail, expected.detail);
}

// Runs a parse or a creator and expects its outcome; hands out what it made,
// which must be null unless it succeeded.
template <typename T>
std::unique_ptr<T> ExpectMade(Outcome const& expected, std::function<MgErr(T**)> const& make) {
    T* made = nullptr;
    ExpectOutcome(Attempt([&] { return make(&made); }), expected);
    std::unique_ptr<T> held(made);
    if (expected.result || expected.raised)
        EXPECT_EQ(made, nullptr);
    else
        EXPECT_NE(made, nullptr);
    return held;
}

// An assembly name that must parse.
inline OwnedAssemblyName Assembly(char const* text) {
    DNAssemblyName* name = nullptr;
    EXPECT_EQ(ParseDNAssemblyName(text, &name), mgNoErr) << text;
    return OwnedAssemblyName(name);
}

inline OwnedTypeName TypeName(char const* text) {
    DNTypeName* name = nullptr;
    EXPECT_EQ(ParseDNTypeName(text, &name), mgNoErr) << text;
    return OwnedTypeName(name);
}

// Texts of two names and the order Compare gives them.
struct OrderCase {
    char const* a;
    char const* b;
    int32_t order;
};

// Each pair parsed with the parser given; Compare gives the order one way and
// its opposite the other.
template <typename Parse>
void ExpectOrders(std::initializer_list<OrderCase> cases, Parse parse) {
    for (OrderCase const& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        auto a = parse(c.a);
        auto b = parse(c.b);
        EXPECT_EQ(a->Compare(b.get()), c.order);
        EXPECT_EQ(b->Compare(a.get()), -c.order);
    }
}

class DotNetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureProcessZone(), mgNoErr); }
    void TearDown() override { MemInjectAllocFailures(0); }
};
