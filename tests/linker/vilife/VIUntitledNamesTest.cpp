#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "linker/vilife/VILifeFixture.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VIUntitledNames.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// The base names: "Probe" for probes, "Untitled" for standard VIs, "Type n"
// for the others.
void BaseName(int32_t index, PStr out) {
    std::string const text = index == 1 ? "Probe" : index == 2 ? "Untitled" : "Type " + std::to_string(index);
    out[0] = static_cast<unsigned char>(text.size());
    std::memcpy(out + 1, text.data(), text.size());
}

std::string Text(unsigned char const* p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

// Every test starts its counters at 0 and leaves them as it found them.
class UntitledNamesTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        GetVILifeHooks().untitledBaseName.store(BaseName);
        // Type 11 shares type 2's counter: every value is read before any is set.
        for (int16_t t = 0; t < kUntitledCounters; ++t)
            m_counters[t] = UntitledCounter(t);
        for (int16_t t = 0; t < kUntitledCounters; ++t)
            SetUntitledCounter(t, 0);
        m_renames = RenameTemplatesCounter();
        SetRenameTemplatesCounter(0);
    }
    void TearDown() override {
        for (int16_t t = 0; t < kUntitledCounters; ++t)
            SetUntitledCounter(t, m_counters[t]);
        SetRenameTemplatesCounter(m_renames);
        GetVILifeHooks().untitledBaseName.store(nullptr);
        VILifeTest::TearDown();
    }

    std::string Next(int16_t type, ZBContext* context, int32_t* number = nullptr) {
        unsigned char name[256];
        int32_t const n = NewUntitledName(name, type, context);
        if (number)
            *number = n;
        return Text(name);
    }

private:
    int32_t m_counters[kUntitledCounters] = {};
    int32_t m_renames = 0;
};

TEST_F(UntitledNamesTest, EachTypeCountsItsOwnNamesAndSkipsNamesInUse) {
    int32_t n = 0;
    EXPECT_EQ(Next(2, A(), &n), "Untitled 1");
    EXPECT_EQ(n, 1);
    Loaded("Untitled 2", A());
    EXPECT_EQ(Next(2, A(), &n), "Untitled 3");
    EXPECT_EQ(n, 3);
    // In another context the name is free.
    Loaded("Untitled 4", B());
    EXPECT_EQ(Next(2, A()), "Untitled 4");
    EXPECT_EQ(Next(4, A()), "Type 4 1");
    // Type 11 takes type 2's counter, with its own base name.
    EXPECT_EQ(Next(11, A()), "Type 11 5");
    EXPECT_EQ(Next(2, A()), "Untitled 6");
    EXPECT_EQ(Next(1, A()), "[1] Probe");
    EXPECT_EQ(Next(1, A()), "[2] Probe");
}

TEST_F(UntitledNamesTest, AnInvalidTypeIsReportedAndTakenAsTypeZero) {
    CapturedReports reports;
    EXPECT_EQ(Next(30, A()), "Type 0 1");
    EXPECT_TRUE(reports.contains("Invalid viType passed to NewUntitledName"));
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(Next(0, A()), "Type 0 2");
    EXPECT_EQ(Next(-1, A()), "Type 0 3");
}

TEST_F(UntitledNamesTest, TheCounterWrapsModuloTwoToTheThirtyFirst) {
    SetUntitledCounter(2, INT32_MAX - 1);
    EXPECT_EQ(Next(2, A()), "Untitled 2147483647");
    EXPECT_EQ(Next(2, A()), "Untitled 0");
    EXPECT_EQ(Next(2, A()), "Untitled 1");
}

TEST_F(UntitledNamesTest, AnUntitledIdentityHasNoPath) {
    LinkIdentity id;
    int32_t n = 0;
    NewUntitledIdentity(&id, 2, B(), &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(Text(id.GetSimpleName()), "Untitled 1");
    EXPECT_EQ(id.GetContext(), B());
    EXPECT_EQ(id.GetPath(), nullptr);
}

TEST_F(UntitledNamesTest, TemplatesWaitingForANameGetAFreshOneOnEachRename) {
    auto const waiting = [](VirtualInstrument* vi) {
        vi->SetVIFlags2(vi->GetVIFlags2() | VirtualInstrument::kTemplate);
        vi->SetVIFlags4(vi->GetVIFlags4() | 0x1000);
        return vi;
    };
    VirtualInstrument* tmpl = waiting(Loaded("Report.vit", A()));
    VirtualInstrument* ctl = waiting(Loaded("Knob.ctt", A(), VirtualInstrument::kControlVI));
    VirtualInstrument* opened = Loaded("Open.vit", A());
    opened->SetVIFlags2(VirtualInstrument::kTemplate);
    RenameTemplates(A());
    EXPECT_EQ(Text(tmpl->Identity().GetSimpleName()), "Report 1.vi");
    EXPECT_EQ(Text(ctl->Identity().GetSimpleName()), "Knob 1.ctl");
    EXPECT_EQ(Text(opened->Identity().GetSimpleName()), "Open.vit");
    EXPECT_EQ(tmpl->GetVIFlags2() & VirtualInstrument::kTemplate, 0u);
    EXPECT_EQ(tmpl->GetVIFlags4() & 0x1000, 0u);
    EXPECT_EQ(FindVILinkObj(Ident("Report 1.vi", A())), tmpl->GetLinkObj());
    EXPECT_EQ(FindVILinkObj(Ident("Report.vit", A())), nullptr);
    // The next rename takes the next number; a name in use gets a try count.
    Loaded("Report 2.vi", A());
    Loaded("Report 2-1.vi", A());
    VirtualInstrument* again = waiting(Loaded("Report.vit", A()));
    RenameTemplates(A());
    EXPECT_EQ(Text(again->Identity().GetSimpleName()), "Report 2-2.vi");
    EXPECT_EQ(Text(tmpl->Identity().GetSimpleName()), "Report 1.vi");
}

TEST_F(UntitledNamesTest, ALongTemplateNameIsCutBeforeItsNumber) {
    std::string const longName(250, 'n');
    VirtualInstrument* tmpl = Loaded(longName + ".vit", A());
    tmpl->SetVIFlags2(VirtualInstrument::kTemplate);
    tmpl->SetVIFlags4(0x1000);
    RenameTemplates(A());
    std::string const renamed = Text(tmpl->Identity().GetSimpleName());
    EXPECT_EQ(renamed.substr(0, kTemplateNameCut), std::string(kTemplateNameCut, 'n'));
    EXPECT_EQ(renamed[kTemplateNameCut], ' ');
    EXPECT_EQ(renamed.substr(renamed.size() - 3), ".vi");
    EXPECT_LE(renamed.size(), 255u);
}

}  // namespace ZB_FILE_LOCAL
