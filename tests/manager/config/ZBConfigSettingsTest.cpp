// The settings record: its compiled defaults, its key table, the reads of
// one setting into the record or the base layer's table, and the reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "manager/config/CfgToken.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/path/PathManager.h"
#include "manager/report/MGConfigSettings.h"
#include "support/ProcessZone.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

using Key = std::variant<int32_t, char const*>;

// One expected kind and default shared by a run of keys. Keys may mix token numbers and names,
// since the table can be searched by either.
struct Group {
    ZBCfgKind kind;
    // Held as a raw 32-bit word, so a colour such as 0xFFFF00 and a Boolean 1 are compared in the
    // same way.
    int32_t def;
    std::vector<Key> keys;
};

// The plain preferences of the settings record, by type and default.
std::vector<Group> const kRecordGroups = {
    {ZBCfgKind::Bool, 1,
     {"doObjPathChecking", 29, 132, 109, 295, 255, 251, 252, 253, 197, "DropSubsystemsAsZIdev",
      "preloadSimScriptingVIs", 189, 338, 335, 19, 347, 356, 398, 395, "controlPropertyPages",
      "usePropPageForFormatting", 349, "graphReadsAttributes", 350, 351, "closeConfVIOnBDClose", "drawFPTermArrow",
      "allowNoLockingForEvents", 352, "FindSpaceOnCreate", 354, "addBulletCastInWDTMutation", "int64Enabled",
      "serviceLocatorEnabled", "helpServerEnabled", "UseDefaultNumDisplayFormat", 419, "editInMultipleContexts",
      "autoDeployOnVIRun", 424, 425, "TimeTriggeredVariableEnabled", 517}},
    {ZBCfgKind::Bool, 0,
     {35, 65, 165, 254, 193, 283, 477, "UseMarketingSplash", "SimShowCompanionDiag", "DebugSimScripting", 327, 243,
      245, "suppressPopups", 138, 232, 233, 271, "showFullPathOfInstanceVIs", "rapidelLeaveWizardsOpenAfterLaunch",
      "allowOpenFPOfInstanceVIs", 399, 368, "showDefaultErrorHandlingDebugBtn", "quickMenuProperties",
      "smartProbesEnabled", "showConfVIFrontPanel", "preAllocateUIEnabled", "autoPreallocate",
      "ExternalNodesEnabled", "ExternalNodeDebugging", "XTraceAll", "XTraceZIdev", 355, "debugVHDL", 357, 358, 359,
      360, 363, 370, "UnwiredRecomendedWarning", "serviceLocatorLocalOnly", "allowPreallocsInDll", 400,
      "suppressFileDlgForMissingVIs", "pinPlotLegendLeft", "preAllocateStringsUIEnabled", 407,
      "stressCompactObjHeap", "launchNewWorkspaceOnStart", 456, "showExePathInWindowTitle", 426, 427, 423,
      "inhibitDLLUnload", 462, 466, 493, 478, 479, 480, "recursiveTypesEnabled", "writeBinarySubtypesEnabled",
      "unwiredDontCareInputsEnabled", "keepDotNetDomainAlive", "showHiddenUserDefinedRefnumClasses",
      "printCGenFileAndLineNumbers", "callLibNodeMayHaveZBClassParams"}},
    {ZBCfgKind::Long, 1000, {105}},
    {ZBCfgKind::Long, 0,
     {168, "compileOptimizeFlags", "numStatusItemsToLog", 428, 429, "inplaceRefOutputsEnabled", 515}},
    {ZBCfgKind::Long, 50, {375}},
    {ZBCfgKind::Long, 10000, {336, 337, 457}},
    {ZBCfgKind::Long, 150, {"FindSpaceCreateZone"}},
    {ZBCfgKind::Long, 192, {"projectInternalOptions"}},
    {ZBCfgKind::Long, 1, {"subTypeSubVIInputsEnabled"}},
    {ZBCfgKind::Long, 2, {"optimizeWithComputedConstants"}},
    {ZBCfgKind::Color, 0xFFFF00, {106}},
    {ZBCfgKind::Color, 0xFF0000, {107}},
};

// Words of the base layer's table: kind, token, index.
struct MGRow {
    ZBCfgKind kind;
    int32_t token;
    // Position of the setting's word in gMGConfigSettings and gMGConfigDefaults; token 115, for
    // instance, lives in word 36.
    int32_t index;
};
std::vector<MGRow> const kMGRows = {
    {ZBCfgKind::Bool, 75, 12},   {ZBCfgKind::Bool, 76, 13},   {ZBCfgKind::Bool, 77, 14},
    {ZBCfgKind::Bool, 169, 15},  {ZBCfgKind::Bool, 170, 16},  {ZBCfgKind::Float, 171, 17},
    {ZBCfgKind::Float, 172, 18}, {ZBCfgKind::Float, 173, 19}, {ZBCfgKind::Float, 174, 20},
    {ZBCfgKind::Bool, 83, 28},   {ZBCfgKind::Bool, 116, 31},  {ZBCfgKind::Bool, 117, 32},
    {ZBCfgKind::Bool, 111, 33},  {ZBCfgKind::Bool, 112, 34},  {ZBCfgKind::Bool, 113, 35},
    {ZBCfgKind::Long, 115, 36},  {ZBCfgKind::Long, 114, 37},  {ZBCfgKind::Bool, 348, 40},
    {ZBCfgKind::Bool, 281, 45},
};

// Rows with their own treatment or read by the start-up: token or key, default.
struct OtherRow {
    Key key;
    ZBCfgStep step;
    // Compared with the field in gZBConfigDefaults and not with the row's own def, unlike the
    // defaults of the groups above.
    int32_t def;
};
std::vector<OtherRow> const kOtherRows = {
    {187, ZBCfgStep::Special, 1}, {272, ZBCfgStep::Special, 41}, {483, ZBCfgStep::Special, 0},
    {"asynchWiresEnabled", ZBCfgStep::Special, 0}, {46, ZBCfgStep::InitApp, 1}, {497, ZBCfgStep::InitApp, 0},
};

ZBConfigKey const* Find(Key const& key) {
    // get_if gives null when the key holds a name, so the std::get below cannot throw: a Key has
    // just these two alternatives.
    if (auto const* token = std::get_if<int32_t>(&key))
        return FindZBConfigKey(*token, nullptr);
    return FindZBConfigKey(0, std::get<char const*>(key));
}

std::string Name(Key const& key) {
    if (auto const* token = std::get_if<int32_t>(&key))
        return "token " + std::to_string(*token);
    return std::get<char const*>(key);
}

// Reads a record field as its bare 32-bit word. The row must have a field accessor, so rows of the
// base layer, whose accessor is null, must not be passed here.
int32_t FieldValue(ZBConfigKey const& row, zbConfigRec& rec) {
    int32_t v;
    // Copying the bytes avoids reading a field of another type through an int32_t pointer. The
    // field must be at least four bytes long.
    std::memcpy(&v, row.field(rec), sizeof v);
    return v;
}

// Answers 1 for any token and leaves the string alone. While it is installed the tests store token
// settings under names such as "token105".
int32_t NumberedKeys(int32_t, PStr) {
    return 1;
}

std::vector<unsigned char> PKey(std::string const& key) {
    // Fills the whole buffer with the length, after which the copy overwrites all but the first
    // byte. "token106" becomes nine bytes: 8, then the eight characters, with no terminator. The
    // length has to fit in one byte, so a key may have at most 255 characters.
    std::vector<unsigned char> p(key.size() + 1, static_cast<unsigned char>(key.size()));
    std::memcpy(p.data() + 1, key.data(), key.size());
    return p;
}

// A value of any type written in memory for the length of a test.
class TypedKey {
public:
    // The value must point to data of the kind that type names, here a uint32_t for a colour or a
    // float. The Pascal key is kept because the destructor needs the same bytes to remove the
    // entry.
    TypedKey(int32_t type, std::string key, void const* value) : m_type(type), m_key(PKey(key)) {
        EXPECT_EQ(CfgGlobalAccess()->CfgWrite(type, m_key.data(), value, 1), mgNoErr);
    }
    // Takes the value out of the process-wide configuration again, so that later tests do not read
    // it.
    ~TypedKey() { CfgGlobalAccess()->CfgRemove(m_type, m_key.data(), 1); }

private:
    int32_t m_type;
    std::vector<unsigned char> m_key;
};

class ZBConfigSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        SetCfgTokenKeyProc(NumberedKeys);
        // The base layer's table is global and the reads write into it. This copy lets TearDown
        // put it back, and it also serves as the expected value for a word that a read must leave
        // alone.
        std::memcpy(m_savedMG, gMGConfigSettings, sizeof m_savedMG);
    }
    void TearDown() override {
        SetCfgTokenKeyProc(nullptr);
        std::memcpy(gMGConfigSettings, m_savedMG, sizeof m_savedMG);
        DisposeConfigLists();
        // Paths are disposed of before the record is replaced, because the assignment below would
        // overwrite handles the record still held.
        DisposeAllSettingsPaths();
        gZBConfigSettings = zbConfigRec();
    }

    int32_t m_savedMG[kMGConfigSettingsCount] = {};
    TestConfig m_config;
};

// Looks up each expected key, then compares the number of lookups with the size of the table. A
// row added to the table therefore fails this test until it is listed in one of the three lists.
TEST_F(ZBConfigSettingsTest, DefaultsAreThoseOfEveryPlainPreference) {
    size_t rows = 0;
    for (Group const& g : kRecordGroups)
        for (Key const& key : g.keys) {
            ZBConfigKey const* row = Find(key);
            // Fatal, because the lines below dereference the row.
            ASSERT_NE(row, nullptr) << Name(key);
            EXPECT_EQ(row->kind, g.kind) << Name(key);
            EXPECT_EQ(row->step, ZBCfgStep::Prefs) << Name(key);
            // An index of -1 marks a setting kept in the record. Base layer rows are the reverse:
            // a real index and a null field.
            EXPECT_EQ(row->mgIndex, -1) << Name(key);
            EXPECT_EQ(row->def, g.def) << Name(key);
            EXPECT_EQ(FieldValue(*row, gZBConfigDefaults), g.def) << Name(key);
            ++rows;
        }
    for (OtherRow const& o : kOtherRows) {
        ZBConfigKey const* row = Find(o.key);
        ASSERT_NE(row, nullptr) << Name(o.key);
        EXPECT_EQ(row->step, o.step) << Name(o.key);
        EXPECT_EQ(FieldValue(*row, gZBConfigDefaults), o.def) << Name(o.key);
        ++rows;
    }
    for (MGRow const& m : kMGRows) {
        ZBConfigKey const* row = FindZBConfigKey(m.token, nullptr);
        ASSERT_NE(row, nullptr) << m.token;
        EXPECT_EQ(row->kind, m.kind) << m.token;
        EXPECT_EQ(row->mgIndex, m.index) << m.token;
        EXPECT_EQ(row->field, nullptr) << m.token;
        EXPECT_EQ(row->def, gMGConfigDefaults[m.index]) << m.token;
        ++rows;
    }
    // Nothing else is read from the table.
    EXPECT_EQ(ZBConfigKeys().size(), rows);
}

// The last four values are globals outside the record. TearDown does not assign them, so these
// checks rely on earlier tests in the process having left them alone.
TEST_F(ZBConfigSettingsTest, TheRestOfTheDefaultsRecord) {
    EXPECT_EQ(gZBConfigDefaults.numberStyle, 10);
    EXPECT_EQ(gZBConfigDefaults.defaultIndicatorFormat[0], 0);
    EXPECT_EQ(gZBConfigDefaults.viSearchPath, nullptr);
    EXPECT_EQ(gFoundVIPathIndex, -1);
    EXPECT_EQ(gFoundVIStar, 0);
    EXPECT_EQ(gVisaSelectionIndex, 1);
    EXPECT_EQ(gHonorOffScreenSettings, 1);
    EXPECT_EQ(gStrongLeakWarning, 1);
}

TEST_F(ZBConfigSettingsTest, ASettingIsReadOverItsPlaceAndAnUnreadableOneKeepsIt) {
    m_config.SetBoolean("doObjPathChecking", false);
    m_config.SetLong("token105", 7);
    uint32_t const green = 0x00FF00;
    TypedKey colour(kCfgColor, "token106", &green);
    float const half = 2.5f;
    TypedKey fl(kCfgFloat, "token171", &half);
    // Token 115 is a Long row, so this text cannot be read as its value, and word 36 must stay as
    // SetUp saved it.
    m_config.SetPString("token115", "not a number");
    ReadZBConfigStep(ZBCfgStep::Prefs);
    EXPECT_EQ(gZBConfigSettings.doObjPathChecking, 0);
    EXPECT_EQ(gZBConfigSettings.token105, 7);
    EXPECT_EQ(gZBConfigSettings.token106, 0x00FF00u);
    float f;
    // The table consists of 32-bit words, and a Float setting is stored there as its bit pattern.
    // Reading the word as an integer and converting it would not give 2.5.
    std::memcpy(&f, &gMGConfigSettings[17], sizeof f);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(gMGConfigSettings[36], m_savedMG[36]);
    // Nothing was stored for this token, so the compiled default remains.
    EXPECT_EQ(gZBConfigSettings.token107, 0xFF0000u);
}

TEST_F(ZBConfigSettingsTest, TheStepsReadOnlyTheirRows) {
    m_config.SetBoolean("token46", false);
    m_config.SetLong("token272", 3);
    // Both settings are stored before this read, yet token 46 belongs to the InitApp step and
    // token 272 to Special. A Prefs read passes them over, and they keep their defaults 1 and 41.
    ReadZBConfigStep(ZBCfgStep::Prefs);
    EXPECT_EQ(gZBConfigSettings.runStartupVIs, 1);
    EXPECT_EQ(gZBConfigSettings.traceFlags, 41);
    // Reading by token takes the one row whatever its step, so the stored false now arrives. A
    // token without a row, such as 9999, gives an error.
    EXPECT_EQ(ReadZBConfigToken(46), mgNoErr);
    EXPECT_EQ(gZBConfigSettings.runStartupVIs, 0);
    EXPECT_NE(ReadZBConfigToken(9999), mgNoErr);
}

TEST_F(ZBConfigSettingsTest, TheResetCopiesTheScalarsAndSharesNoHandle) {
    // Defaults and settings get separate paths. After the reset the settings hold null and not the
    // defaults' handle; sharing it would let two records dispose of the same path.
    gZBConfigDefaults.tempDir = FEmptyPath(nullptr);
    gZBConfigSettings.tempDir = FEmptyPath(nullptr);
    gZBConfigSettings.token105 = 5;
    ResetConfigSettings();
    EXPECT_EQ(gZBConfigSettings.token105, 1000);
    EXPECT_EQ(gZBConfigSettings.tempDir, nullptr);
    EXPECT_NE(gZBConfigDefaults.tempDir, nullptr);
    DisposeAllSettingsPaths();
    EXPECT_EQ(gZBConfigDefaults.tempDir, nullptr);
}

}  // namespace ZB_FILE_LOCAL
