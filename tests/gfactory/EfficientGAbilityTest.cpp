// Efficient abilities: the parameter table, the types of state and data
// parameters, copies of a built ability, the call parameters and the check
// of an ability VI's connector pane, through fake VIs and panes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfactory/CallParamList.h"
#include "gfactory/EfficientGAbility.h"
#include "gfactory/GFactoryTestSupport.h"
#include "gfactory/GenericAbilities.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/support/BuiltInTableScope.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

using Kind = EfficientGAbility::EGAParamKindEnum;
using Dir = EfficientGAbility::EGADirectionEnum;

// Three parameters: an int32 input "In", a state input "State" and a data
// output "Out", with a pattern and pane code to ask for.
class TestAbility final : public EfficientGAbility {
public:
    // The 10 is what GetFlags returns and "T.vi" what GetTemplateVIName returns, which the copy
    // test relies on. Construction does not ask for the parameters yet.
    TestAbility() : EfficientGAbility("Test", 10, static_cast<GAbility::GAEnum>(40), "T.vi", 33453, 3) {}
    // Names, directions and kinds point to static arrays that are only lent out, while the types
    // array is allocated anew on each call and handed over: this class keeps no pointer to it.
    void GetParamInfo(int32_t& count, char const**& names, Dir const*& directions, Kind const*& kinds,
                      TDR*& types) const override {
        ++builds;
        count = 3;
        names = kNames;
        directions = kDirections;
        kinds = kKinds;
        types = new TDR[3];
        // The other two types stay empty; the state and data setters fill them later, according to
        // the kinds array.
        types[0] = TDRInt32();
    }
    // Reads the two fields, so a test can change what the ability asks for between validations.
    void GetConnectorInfo(int16_t& p, int16_t& code) const override {
        p = pattern;
        code = paneCode;
    }

    // Static, so all instances hand out the same pointers and a test can check that names are
    // shared and not duplicated.
    static inline char const* kNames[3] = {"In", "State", "Out"};
    static constexpr Dir kDirections[3] = {EfficientGAbility::kInput, EfficientGAbility::kInput,
                                           EfficientGAbility::kOutput};
    // Runs parallel to the names and directions: index 1 takes the state type and index 2 the data
    // type, whereas index 0 keeps the type given by GetParamInfo.
    static constexpr Kind kKinds[3] = {EfficientGAbility::kOrdinary, EfficientGAbility::kStateParam,
                                       EfficientGAbility::kDataParam};
    // Counts calls to GetParamInfo, which is const, hence mutable. It shows whether a table was
    // built or reused.
    mutable int builds = 0;
    // With -1 in either field that part of the pane is not checked; 0 is a real value to match.
    int16_t pattern = -1;
    int16_t paneCode = -1;
};

// One terminal of a fake connector pane. Bit 0x100 in entry marks an indicator, that is an output;
// without it the terminal is a control.
struct Terminal {
    std::string name;
    TDR type;
    uint16_t entry;
};

// The name is stored with the type itself, and validation pairs terminals with parameters by that
// name.
TDR Named(TDR const& type, char const* name) {
    TDW w(type);
    EXPECT_EQ(w.SetName(name), mgNoErr);
    return TDR(w);
}

TDR Pane(std::vector<Terminal> const& terminals, uint16_t flags = 0) {
    TDWFunction fn;
    // Type and entry are appended in step, so that entry i describes element i. A terminal with an
    // empty name keeps its type as given.
    for (Terminal const& t : terminals) {
        EXPECT_EQ(fn.AppendEltTD(t.name.empty() ? t.type : Named(t.type, t.name.c_str())), mgNoErr);
        EXPECT_EQ(fn.AppendThrallEntry(t.entry), mgNoErr);
    }
    fn.SetFlags(flags);
    return TDR(fn);
}

class EfficientGAbilityTest : public GFactoryTest {
protected:
    // The test ability's types set: int32, float64 state, Boolean data.
    void SetUp() override {
        GFactoryTest::SetUp();
        // These setters already cause the parameter table to be built, so tests that watch the
        // first build use a fresh ability instead.
        m_ability.SetStateType(TDRFloat64());
        m_ability.SetDataType(TDRBoolean());
    }
    // Validates with the pane given to VI 0; the codes recorded.
    std::vector<int32_t> Codes(ImplGAbility const& ability, TDR const& pane, int32_t* result, bool withList = true) {
        // The pane is replaced and the old errors dropped, so a test can call this many times and
        // see the codes of the latest validation alone.
        m_fakes.panes[FakeVI(0)] = pane;
        m_fakes.errors.clear();
        // The parameters are matched against the pane, not against this type; it just has to be
        // non-empty, as an empty one makes validation fail.
        TDRFunction const any;
        *result = ability.ValidateParamsAndGetErrors(FakeVI(0), any, withList ? FakeErrors() : nullptr);
        std::vector<int32_t> codes;
        for (RecordedGIError const& e : m_fakes.errors)
            codes.push_back(e.code);
        return codes;
    }
    // One terminal per parameter, with the types that SetUp gave the ability and the indicator bit
    // on the output.
    TDR FittingPane() const {
        return Pane({{"In", TDRInt32(), 0}, {"State", TDRFloat64(), 0}, {"Out", TDRBoolean(), 0x100}});
    }

    TestAbility m_ability;
};

TEST_F(EfficientGAbilityTest, TheTableIsBuiltOnceWithATerminator) {
    TestAbility fresh;
    EXPECT_EQ(fresh.builds, 0);
    CPParamInfoTDR const* const table = fresh.GetParams();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(fresh.GetParams(), table);
    fresh.SetStateType(TDR());
    // One argument is the wrong count for three parameters, so the call is refused and the null
    // array is not needed. It still goes through the existing table without a second build.
    fresh.ConstructCallParams(1, nullptr);
    EXPECT_EQ(fresh.builds, 1);
    EXPECT_EQ(fresh.GetParamCount(), 3);
    struct Row {
        char const* name;
        int32_t output;
        TDR type;
    };
    // State and Out have empty types because GetParamInfo sets just the first one and the state
    // type set above is itself empty.
    Row const rows[] = {{"In", 0, TDRInt32()}, {"State", 0, TDR()}, {"Out", 1, TDR()}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(table[i].name, rows[i].name);
        EXPECT_EQ(table[i].connIndex, -1);
        EXPECT_EQ(table[i].output, rows[i].output) << i;
        EXPECT_TRUE(table[i].type == rows[i].type) << i;
    }
    // Row 3 is the terminator: its null name lets a reader walk the table without knowing the
    // count.
    EXPECT_EQ(table[3].name, nullptr);
    EXPECT_EQ(table[3].connIndex, -1);
    EXPECT_EQ(table[3].output, 0);
    EXPECT_TRUE(table[3].type.IsEmpty());
}

TEST_F(EfficientGAbilityTest, StateAndDataTypesGoToTheirKindsOnly) {
    CPParamInfoTDR const* const table = m_ability.GetParams();
    EXPECT_TRUE(table[0].type == TDRInt32());
    EXPECT_TRUE(table[1].type == TDRFloat64());
    EXPECT_TRUE(table[2].type == TDRBoolean());
    // Without a kinds array nothing changes, but the table is built.
    XMutationMapAbility map;
    map.SetStateType(TDRInt32());
    map.SetDataType(TDRInt32());
    ASSERT_NE(map.GetParams(), nullptr);
    // The types were set just above and are still empty, because no parameter is marked as taking
    // them.
    EXPECT_TRUE(map.GetParams()[0].type.IsEmpty());
    EXPECT_TRUE(map.GetParams()[1].type.IsEmpty());
}

TEST_F(EfficientGAbilityTest, ACopyHasATableOfItsOwn) {
    TestAbility copy;
    m_ability.CloneInto(&copy);
    // The clone receives the finished table, so its own GetParamInfo is not called, and the count
    // is still 0 after GetParams below.
    EXPECT_EQ(copy.builds, 0);
    EXPECT_EQ(copy.GetFlags(), 10);
    EXPECT_STREQ(copy.GetTemplateVIName(), "T.vi");
    CPParamInfoTDR const* const mine = copy.GetParams();
    CPParamInfoTDR const* const theirs = m_ability.GetParams();
    ASSERT_NE(mine, theirs);
    EXPECT_EQ(copy.builds, 0);
    // Four rows, because the terminator must be copied too.
    for (int i = 0; i < 4; ++i) {
        // Compared as pointers: the table is duplicated, but the name texts are shared.
        EXPECT_EQ(mine[i].name, theirs[i].name) << i;
        EXPECT_EQ(mine[i].output, theirs[i].output) << i;
        EXPECT_TRUE(mine[i].type == theirs[i].type) << i;
    }
    // Changing a type in the copy must leave the source alone, which would fail if the two shared
    // their rows.
    copy.SetDataType(TDRInt32());
    EXPECT_TRUE(copy.GetParams()[2].type == TDRInt32());
    EXPECT_TRUE(m_ability.GetParams()[2].type == TDRBoolean());
    // A copy of an ability whose table is not built builds its own.
    TestAbility unbuilt;
    TestAbility second;
    unbuilt.CloneInto(&second);
    EXPECT_NE(second.GetParams(), nullptr);
    // There was no table to copy, so the first GetParams on the clone builds one from its own
    // GetParamInfo.
    EXPECT_EQ(second.builds, 1);
}

TEST_F(EfficientGAbilityTest, CallParametersLeaveOutNullData) {
    unsigned char data[5] = {};
    // Null at positions 1 and 3 means that "ObjRef" and "Information" are not passed.
    unsigned char* args[5] = {&data[0], nullptr, &data[2], nullptr, &data[4]};
    XMutateObjectAbility mutate;
    // The caller owns the returned list, which the unique_ptr releases.
    std::unique_ptr<CallParamList> const list(mutate.ConstructCallParams(5, args));
    ASSERT_NE(list, nullptr);
    // The list has room for all 5 parameters but counts the 3 that have data, closed up without
    // gaps.
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->capacity, 5);
    struct Row {
        char const* name;
        uint32_t flags;
        unsigned char* data;
    };
    // "Replace?" is the ability's one output, and its entry has flag 1 where the inputs have 0.
    Row const rows[] = {{"Diagram", 0, &data[0]}, {"Kind", 0, &data[2]}, {"Replace?", 1, &data[4]}};
    CPParamInfoTDR const* const table = mutate.GetParams();
    // The table row behind each list entry: after the gaps are closed, entry 1 comes from row 2
    // and entry 2 from row 4.
    int const source[] = {0, 2, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(list->entries[i].name, rows[i].name);
        EXPECT_EQ(list->entries[i].name, table[source[i]].name) << "the static name";
        EXPECT_EQ(list->entries[i].flags, rows[i].flags) << i;
        EXPECT_EQ(list->entries[i].connIndex, -1) << i;
        EXPECT_EQ(list->entries[i].data, rows[i].data) << i;
        EXPECT_TRUE(list->entries[i].type == table[source[i]].type) << i;
    }
    StateAbility state;
    std::unique_ptr<CallParamList> const none(state.ConstructCallParams(0, nullptr));
    // No parameters and no arguments is a matching count, so the result is an empty list and not
    // the null that stands for a refused call.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(EfficientGAbilityTest, AWrongCountIsReportedWithTheName) {
    unsigned char data[3] = {};
    unsigned char* args[3] = {&data[0], &data[1], &data[2]};
    struct Case {
        EfficientGAbility const* ability;
        int32_t n;
        char const* text;
    };
    XMutationMapAbility const map;
    StateAbility const state;
    // A display name is available for the state ability, yet the report must use its plain name,
    // "State".
    m_fakes.strings[{33453, 1}] = "Display";
    // The map has two parameters and the state ability none, so 3, 1 and -1 are all wrong counts.
    // Each is refused with a null list and one warning.
    for (Case const c : {Case{&map, 3, "wrong number of args passed to XMutationMapAbility's ConstructCallParams"},
                         Case{&state, 1, "wrong number of args passed to State's ConstructCallParams"},
                         Case{&map, -1, "wrong number of args passed to XMutationMapAbility's ConstructCallParams"}}) {
        m_reports.clear();
        EXPECT_EQ(c.ability->ConstructCallParams(c.n, args), nullptr);
        ASSERT_EQ(m_reports.count(), 1u);
        ExpectWarning(m_reports.last(), c.text, "gfactory/gability", 468);
    }
}

TEST_F(EfficientGAbilityTest, TheMutationAbilitiesTypes) {
    EngineTDServices const services;
    BuiltInTableScope const builtIn;
    // The built-in table has to exist before the ability is asked for its types, since they are
    // compared with entries of that table.
    ASSERT_EQ(BuiltInTableScope::Make(), mgNoErr);
    XMutateObjectAbility const mutate;
    CPParamInfoTDR const* const table = mutate.GetParams();
    char const* const names[] = {"Diagram", "ObjRef", "Kind", "Information", "Replace?"};
    int32_t const types[] = {158, 117, 15, 15, 16};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(table[i].name, names[i]);
        EXPECT_EQ(table[i].output, i == 4) << i;
        // Checked separately because two empty types would also compare equal in the next line.
        EXPECT_FALSE(table[i].type.IsEmpty()) << i;
        EXPECT_TRUE(table[i].type == GetBuiltInTD(types[i])) << i;
    }
    XMutationMapAbility const map;
    EXPECT_STREQ(map.GetParams()[0].name, "Map Directory");
    EXPECT_EQ(map.GetParams()[0].output, 0);
    EXPECT_STREQ(map.GetParams()[1].name, "Map");
    EXPECT_EQ(map.GetParams()[1].output, 1);
    // An ability without parameters has no table at all, not one with just a terminator.
    EXPECT_EQ(StateAbility().GetParams(), nullptr);
}

TEST_F(EfficientGAbilityTest, AFittingPaneIsValid) {
    // Neither of the two possible answers, so the check shows that validation really gave 1.
    int32_t result = -1;
    EXPECT_TRUE(Codes(m_ability, FittingPane(), &result).empty());
    EXPECT_EQ(result, 1);
    // Terminal order and extra terminals do not matter; names do.
    TDR const shuffled = Pane({{"Out", TDRBoolean(), 0x100}, {"x", TDRInt8(), 0x100}, {"In", TDRInt32(), 0},
                               {"State", TDRFloat64(), 0x0F}});
    // State's entry is 0x0F: low bits are set, but 0x100 is not, so it still counts as an input.
    // The extra terminal "x" matches no parameter and is ignored.
    EXPECT_TRUE(Codes(m_ability, shuffled, &result).empty());
    EXPECT_EQ(result, 1);
}

TEST_F(EfficientGAbilityTest, EachMisfitHasItsCode) {
    struct Case {
        char const* what;
        std::vector<Terminal> terminals;
        std::vector<int32_t> codes;
        std::vector<std::string> names;
    };
    // 62004 stands for a missing or void terminal, 62005 for another type and 62006 for the wrong
    // direction. Codes come in parameter order, with type before direction. In the last case In
    // and State have no terminal, giving 62004 twice, and Out is an int8 control where a Boolean
    // indicator is needed, giving 62005 and 62006.
    std::vector<Case> const cases = {
        {"a missing terminal", {{"In", TDRInt32(), 0}, {"Out", TDRBoolean(), 0x100}}, {62004}, {"State"}},
        {"a void terminal",
         {{"In", TDRVoid(), 0}, {"State", TDRFloat64(), 0}, {"Out", TDRBoolean(), 0x100}},
         {62004},
         {"In"}},
        {"another type",
         {{"In", TDRInt16(), 0}, {"State", TDRFloat64(), 0}, {"Out", TDRBoolean(), 0x100}},
         {62005},
         {"In"}},
        {"an output as a control",
         {{"In", TDRInt32(), 0}, {"State", TDRFloat64(), 0}, {"Out", TDRBoolean(), 0}},
         {62006},
         {"Out"}},
        {"an input as an indicator",
         {{"In", TDRInt32(), 0x100}, {"State", TDRFloat64(), 0}, {"Out", TDRBoolean(), 0x100}},
         {62006},
         {"In"}},
        {"type and direction",
         {{"In", TDRInt32(), 0}, {"State", TDRInt8(), 0x100}, {"Out", TDRBoolean(), 0x100}},
         {62005, 62006},
         {"State", "State"}},
        {"every parameter", {{"Out", TDRInt8(), 0}}, {62004, 62004, 62005, 62006}, {"In", "State", "Out", "Out"}},
    };
    for (Case const& c : cases) {
        int32_t result = -1;
        EXPECT_EQ(Codes(m_ability, Pane(c.terminals), &result), c.codes) << c.what;
        EXPECT_EQ(result, 0) << c.what;
        // An assertion rather than an expectation, because the loop below indexes the errors by
        // the expected names.
        ASSERT_EQ(m_fakes.errors.size(), c.names.size()) << c.what;
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(m_fakes.errors[i].name, c.names[i]) << c.what;
            EXPECT_EQ(m_fakes.errors[i].errors, FakeErrors()) << c.what;
        }
        // Without a list validation stops at the first misfit.
        EXPECT_TRUE(Codes(m_ability, Pane(c.terminals), &result, false).empty()) << c.what;
        // The answer is 0 without a list as well; the list affects what is recorded, not whether
        // the pane fits.
        EXPECT_EQ(result, 0) << c.what;
    }
}

TEST_F(EfficientGAbilityTest, TheErrorsNameTheVIsLinkObject) {
    m_fakes.links[FakeVI(0)] = FakeLink(2);
    int32_t result = -1;
    // A pane without terminals gives one 62004 for each of the three parameters, so three errors
    // carry the link object.
    EXPECT_EQ(Codes(m_ability, Pane({}), &result), (std::vector<int32_t>{62004, 62004, 62004}));
    for (RecordedGIError const& e : m_fakes.errors)
        EXPECT_EQ(e.where, FakeLink(2));
}

TEST_F(EfficientGAbilityTest, PatternAndPaneCodeAreChecked) {
    // Pattern field 0x0129 (4800 + 0x25 as flags >> 3), pane code 1.
    uint16_t const flags = 0x0129;
    TDR const pane = Pane({{"In", TDRInt32(), 0}, {"State", TDRFloat64(), 0}, {"Out", TDRBoolean(), 0x100}}, flags);
    struct Case {
        int16_t pattern, paneCode;
        std::vector<int32_t> codes;
    };
    // Pattern 4836 with code 2 is wrong in both parts but gives a single 62007. Code 0 is compared
    // like any other value and fails against 1.
    for (Case const& c : {Case{-1, -1, {}}, Case{4837, 1, {}}, Case{4837, -1, {}}, Case{-1, 1, {}},
                          Case{4836, -1, {62007}}, Case{-1, 2, {62007}}, Case{4836, 2, {62007}},
                          Case{4837, 0, {62007}}}) {
        m_ability.pattern = c.pattern;
        m_ability.paneCode = c.paneCode;
        int32_t result = -1;
        EXPECT_EQ(Codes(m_ability, pane, &result), c.codes) << c.pattern << "/" << c.paneCode;
        EXPECT_EQ(result, c.codes.empty() ? 1 : 0) << c.pattern << "/" << c.paneCode;
        for (RecordedGIError const& e : m_fakes.errors)
            EXPECT_EQ(e.name, "-") << "no parameter name for the pane";
    }
    // The pane's misfit comes before the parameters'.
    m_ability.pattern = 1;
    int32_t result = -1;
    // Pattern 1 does not match 4837, so 62007 comes first; validation then goes on and reports the
    // three missing terminals.
    EXPECT_EQ(Codes(m_ability, Pane({}, flags), &result), (std::vector<int32_t>{62007, 62004, 62004, 62004}));
}

TEST_F(EfficientGAbilityTest, WithoutVIOrPaneNothingIsValid) {
    TDRFunction const any;
    TDRFunction const none(TDImpPtr(), 1);
    ASSERT_TRUE(none.IsEmpty());
    StateAbility const state;
    // VI 0 has a pane that fits, so the zeros for it below come from the null VI or the empty
    // type.
    m_fakes.panes[FakeVI(0)] = FittingPane();
    EXPECT_EQ(m_ability.ValidateParamsAndGetErrors(nullptr, any, FakeErrors()), 0);
    // Even an ability without parameters is refused when there is no VI.
    EXPECT_EQ(state.ValidateParamsAndGetErrors(nullptr, any, FakeErrors()), 0);
    EXPECT_EQ(m_ability.ValidateParamsAndGetErrors(FakeVI(0), none, FakeErrors()), 0);
    // An ability without parameters fits any VI.
    EXPECT_EQ(state.ValidateParamsAndGetErrors(FakeVI(1), any, FakeErrors()), 1);
    // A VI without a function type as its pane fits nothing, without a code.
    EXPECT_EQ(m_ability.ValidateParamsAndGetErrors(FakeVI(1), any, FakeErrors()), 0);
    m_fakes.panes[FakeVI(2)] = TDRInt32();
    EXPECT_EQ(m_ability.ValidateParamsAndGetErrors(FakeVI(2), any, FakeErrors()), 0);
    // The errors were never cleared in this test, so this covers all the refusals above: they
    // return 0 without recording a code.
    EXPECT_TRUE(m_fakes.errors.empty());
}

TEST_F(EfficientGAbilityTest, ThroughAHandle) {
    // "Diagram" is an input, so the indicator bit makes its direction wrong; the other four
    // parameters have no terminal.
    m_fakes.panes[FakeVI(0)] = Pane({{"Diagram", TDRInt32(), 0x100}});
    GAbility const mutate(GAbility::kXMutateObject);
    TDRFunction const any;
    // Without a VI the handle's plain check always fails.
    EXPECT_EQ(mutate.ValidateParams(any), 0);
    EXPECT_EQ(GAbility(GAbility::kState).ValidateParams(any), 0);
    // With a VI the same ability passes, since it has no parameters to match; VI 0's pane does not
    // matter to it.
    EXPECT_EQ(GAbility(GAbility::kState).ValidateParamsAndGetErrors(FakeVI(0), nullptr), 1);
    EXPECT_EQ(mutate.ValidateParamsAndGetErrors(FakeVI(0), FakeErrors()), 0);
    std::vector<int32_t> codes;
    // The missing parameters add errors of their own, so only those for "Diagram" are kept. The
    // search below then allows a type error beside the direction error.
    for (RecordedGIError const& e : m_fakes.errors)
        if (e.name == "Diagram")
            codes.push_back(e.code);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 62006), codes.end()) << "Diagram as an indicator";
    // The mutation map's types are unset: a present terminal never fits.
    m_fakes.errors.clear();
    m_fakes.panes[FakeVI(1)] = Pane({{"Map Directory", TDRInt32(), 0}, {"Map", TDRInt32(), 0x100}});
    EXPECT_EQ(GAbility(GAbility::kXMutationMap).ValidateParamsAndGetErrors(FakeVI(1), FakeErrors()), 0);
    std::vector<int32_t> mapCodes;
    for (RecordedGIError const& e : m_fakes.errors)
        mapCodes.push_back(e.code);
    // Both directions are right, so an int32 against an empty type leaves just the type error for
    // each of the two terminals.
    EXPECT_EQ(mapCodes, (std::vector<int32_t>{62005, 62005}));
}

}  // namespace ZB_FILE_LOCAL
