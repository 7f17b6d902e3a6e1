// Instance VI names: the format, the parser, the counter, unique names in a
// context, the owner search, "Saved" names and the "rtd_" prefix.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/FourCharCode.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"
#include "support/ZoneTest.h"
#include "vi/InstanceVINames.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// A Pascal string in a full 256-byte buffer, which lets AddRTDPrefix lengthen the name in place.
// The text may have at most 255 bytes: the count is one byte, and only 255 bytes follow it.
std::vector<unsigned char> P(std::string const& text) {
    std::vector<unsigned char> p(256, 0);
    p[0] = static_cast<unsigned char>(text.size());
    std::copy(text.begin(), text.end(), p.begin() + 1);
    return p;
}

std::string Text(unsigned char const* p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

std::string InstanceName(std::string const& owner, int32_t number) {
    unsigned char out[256] = {};
    // An empty owner is passed as null. The temporary buffer lives until the call returns, which
    // is long enough because the name is built in out.
    MakeInstanceVIName(owner.empty() ? nullptr : P(owner).data(), number, out);
    return Text(out);
}

// The counter's next number is restored afterwards.
class InstanceCounter {
public:
    explicit InstanceCounter(int32_t next) {
        // Reading the counter also advances it, so the number read here is the one to set as next
        // again in the destructor.
        m_saved = GetUniqueInstanceID();
        SetNextUniqueInstanceID(next);
    }
    ~InstanceCounter() { SetNextUniqueInstanceID(m_saved); }

private:
    int32_t m_saved;
};

using InstanceVINames = ZoneTest;

// The name is "Instance " (9), the number right-aligned in 11, the owner's length in 3, the owner
// (3) and " .vi" (4): 9 + 11 + 3 + 3 + 4 = 30.
TEST_F(InstanceVINames, AThreeLetterOwnerAndSevenMakeThirtyCharacters) {
    std::string const name = InstanceName("abc", 7);
    EXPECT_EQ(name, "Instance           7  3abc .vi");
    EXPECT_EQ(name.size(), 30u);
    unsigned char owner[256] = {};
    int32_t number = 0;
    EXPECT_EQ(ParseInstanceVIName(P(name).data(), owner, &number), 1);
    EXPECT_EQ(Text(owner), "abc");
    EXPECT_EQ(number, 7);
    // Either output may be left out.
    EXPECT_EQ(ParseInstanceVIName(P(name).data(), nullptr, nullptr), 1);
}

// The length field says 1 and a single blank stands in for the owner, so the length is never zero,
// which the parser would refuse.
TEST_F(InstanceVINames, WithoutAnOwnerTheNameHoldsOneBlank) {
    EXPECT_EQ(InstanceName("", 12), "Instance          12  1  .vi");
}

// The fixed parts take 9 + 11 + 3 + 4 = 27 bytes, which leaves 255 - 27 = 228 for the owner. Of
// the 250 letters 228 are kept, and the length field states the cut length, so the name still
// parses.
TEST_F(InstanceVINames, TheOwnerNameIsCutSoTheNameFits255Bytes) {
    std::string const owner(250, 'o');
    std::string const name = InstanceName(owner, 2147483647);
    ASSERT_EQ(name.size(), 255u);
    EXPECT_EQ(name.substr(0, 23), "Instance  2147483647228");
    EXPECT_EQ(name.substr(251), " .vi");
    unsigned char parsed[256] = {};
    int32_t number = 0;
    ASSERT_EQ(ParseInstanceVIName(P(name).data(), parsed, &number), 1);
    EXPECT_EQ(Text(parsed), owner.substr(0, kMaxInstanceOwnerName));
    EXPECT_EQ(number, 2147483647);
}

TEST_F(InstanceVINames, ThePrefixIsComparedIgnoringCaseAndTheSuffixIsNotRequired) {
    unsigned char owner[256] = {};
    int32_t number = 0;
    // The text ends right after the two owner bytes that the length field announces.
    EXPECT_EQ(ParseInstanceVIName(P("iNSTANCE           9  2xy").data(), owner, &number), 1);
    EXPECT_EQ(Text(owner), "xy");
    EXPECT_EQ(number, 9);
}

TEST_F(InstanceVINames, NamesThatAreNoInstanceNames) {
    // "Instance " + an 11-character number field + a 3-character length
    // field + the rest.
    struct Case {
        char const* what;
        std::string number;
        std::string length;
        std::string rest;
    };
    // Each row spoils one field of a name that would otherwise parse. In "length one past the end"
    // the field says 4 but only three bytes follow; the same text with 3 is accepted at the end of
    // this test.
    Case const cases[] = {
        {"zeros", "00000000000", "  3", "abc .vi"},
        {"letters", "abcdefghijk", "  3", "abc .vi"},
        {"negative", "         -7", "  3", "abc .vi"},
        {"blank number", "           ", "  3", "abc .vi"},
        {"zero length", "          7", "  0", "abc .vi"},
        {"negative length", "          7", " -1", "abc .vi"},
        {"letters as length", "          7", "abc", "abc .vi"},
        {"length past the end", "          7", " 99", "abc"},
        {"length one past the end", "          7", "  4", "abc"},
        {"length field cut short", "          7", "  ", ""},
        {"number field cut short", "     7", "", ""},
    };
    for (Case const& c : cases) {
        // The mark 0x55 shows that a refused name leaves the owner output untouched.
        unsigned char owner[256] = {0x55};
        int32_t number = -1;
        std::string const name = "Instance " + c.number + c.length + c.rest;
        EXPECT_EQ(ParseInstanceVIName(P(name).data(), owner, &number), 0) << c.what;
        EXPECT_EQ(owner[0], 0x55) << c.what;
    }
    // A plain VI name, the bare prefix, a letter where the blank after "Instance" belongs, and the
    // empty name.
    for (std::string const other : {"Main.vi", "Instance ", "Instancex          7  3abc .vi", ""})
        EXPECT_EQ(ParseInstanceVIName(P(other).data(), nullptr, nullptr), 0) << other;
    EXPECT_EQ(ParseInstanceVIName(nullptr, nullptr, nullptr), 0);
    // The fields as the format makes them parse.
    EXPECT_EQ(ParseInstanceVIName(P("Instance           7  3abc").data(), nullptr, nullptr), 1);
}

// The stored number is handed out first and then advanced. After 2147483647 comes 1, so numbers
// stay positive and zero is skipped; a negative start of -5 gives 1 as well.
TEST_F(InstanceVINames, TheCounterWrapsFromTheLargestNumberToOne) {
    InstanceCounter counter(2147483646);
    EXPECT_EQ(GetUniqueInstanceID(), 2147483646);
    EXPECT_EQ(GetUniqueInstanceID(), 2147483647);
    EXPECT_EQ(GetUniqueInstanceID(), 1);
    EXPECT_EQ(GetUniqueInstanceID(), 2);
    SetNextUniqueInstanceID(-5);
    EXPECT_EQ(GetUniqueInstanceID(), 1);
}

// Leading blanks are skipped and reading stops at the first character that is no digit. Text
// without a number, empty text and null give 0, and a value too large for 32 bits is held at
// INT_MAX.
TEST_F(InstanceVINames, DecimalText) {
    EXPECT_EQ(DecimalTextToInt("  42"), 42);
    EXPECT_EQ(DecimalTextToInt("-3"), -3);
    EXPECT_EQ(DecimalTextToInt("12ab"), 12);
    EXPECT_EQ(DecimalTextToInt("ab"), 0);
    EXPECT_EQ(DecimalTextToInt(""), 0);
    EXPECT_EQ(DecimalTextToInt(nullptr), 0);
    EXPECT_EQ(DecimalTextToInt("99999999999"), INT_MAX);
}

// The names in use, as the linker would answer.
std::set<std::string> s_inUse;

TEST_F(InstanceVINames, AUniqueNameSkipsTheNumbersInUse) {
    // Numbers 5 and 6 are taken for this owner, so the search that starts at 5 must end at 7.
    InstanceCounter counter(5);
    s_inUse = {InstanceName("own", 5), InstanceName("own", 6)};
    // The lambda captures nothing, which is why the names in use live at namespace scope.
    InstallLinkObjExists([](LinkIdentity const& id) { return s_inUse.count(Text(id.GetSimpleName())) != 0; });
    unsigned char out[256] = {};
    MakeUniqueInstanceName(P("own").data(), out, nullptr);
    EXPECT_EQ(Text(out), InstanceName("own", 7));
    // Without the linker's answer no name is in use.
    InstallLinkObjExists(nullptr);
    // The counter has moved on past 7, so the first number tried is 8, and it is accepted at once.
    MakeUniqueInstanceName(P("own").data(), out, nullptr);
    EXPECT_EQ(Text(out), InstanceName("own", 8));
}

// Without a prefix "rtd_" goes in front; with "p" it is "p_rtd_". A name that already starts with
// exactly that text is left alone. The comparison minds case, so "RTD_Main.vi" still gets the
// prefix, and "rtd_a" with "p" becomes "p_rtd_rtd_a".
TEST_F(InstanceVINames, TheRTDPrefix) {
    struct Case {
        std::string name;
        char const* prefix;  // null: none
        MgErr result;
        std::string after;
    };
    std::string const long250(250, 'n');
    // The limit is 255 bytes: 4 + 251 just fits, while 4 + 252 is one too many. With the prefix
    // "rtd_" even 250 letters are too long, since 4 + 5 + 250 = 259. A refused name stays as it
    // was.
    std::string const long251(251, 'n');
    std::string const longPrefix(255, 'p');
    Case const cases[] = {
        {"Main.vi", nullptr, 0, "rtd_Main.vi"},
        {"Main.vi", "", 0, "rtd_Main.vi"},
        {"rtd_Main.vi", nullptr, 0, "rtd_Main.vi"},
        {"RTD_Main.vi", nullptr, 0, "rtd_RTD_Main.vi"},
        {"a", "p", 0, "p_rtd_a"},
        {"p_rtd_a", "p", 0, "p_rtd_a"},
        {"rtd_a", "p", 0, "p_rtd_rtd_a"},
        {"", nullptr, 0, "rtd_"},
        {long251, nullptr, 0, "rtd_" + long251},
        {long250, "rtd_", 1, long250},
        {std::string(252, 'n'), nullptr, 1, std::string(252, 'n')},
        {"a", longPrefix.c_str(), 1, "a"},
    };
    for (Case const& c : cases) {
        std::vector<unsigned char> name = P(c.name);
        // A null prefix and an empty one are separate cases with the same outcome. The buffer is a
        // local so that it outlives the call.
        std::vector<unsigned char> prefix = c.prefix ? P(c.prefix) : std::vector<unsigned char>();
        // A new capture for each case, so that the counts start from zero.
        CapturedReports reports;
        EXPECT_EQ(AddRTDPrefix(name.data(), c.prefix ? prefix.data() : nullptr), c.result) << c.name.size();
        EXPECT_EQ(Text(name.data()), c.after) << c.name.size();
        if (c.result == 1) {
            ASSERT_EQ(reports.count(), 1u);
            EXPECT_EQ(reports.last().text, "VI name is too long.");
            EXPECT_EQ(reports.last().level, kDPrintf);
        } else {
            EXPECT_EQ(reports.count(), 0u);
        }
    }
    CapturedReports reports;
    // A missing name has its own result, 1000, and is reported as a warning; a name that is too
    // long gives 1 and a plain print.
    EXPECT_EQ(AddRTDPrefix(nullptr, nullptr), 1000);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "This VI does not have a name!");
    EXPECT_EQ(reports.last().level, kDWarn);
}

// An application context whose VI list the test fills.
class InstanceOwnerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        // Saved before the first service is replaced, so that TearDown can put back the original
        // set.
        m_savedServices = GetContextServices();
        // The context goes as inside a close operation.
        GetContextServices().closeOpInProgress = [] { return true; };
        // Stands in for the links between VIs: s_next maps each VI to the one after it, and a VI
        // without an entry ends the list. The map is static because the lambda captures nothing.
        GetContextServices().nextVI = [](VirtualInstrument* vi) {
            auto const it = s_next.find(vi);
            return it == s_next.end() ? nullptr : it->second;
        };
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        m_context = new ZBContext(nullptr, P("owners").data(), binding, 0, 0, nullptr);
        // The fixture's own reference, given back in TearDown.
        m_context->AddRef();
    }
    void TearDown() override {
        // The order matters: the context lets go of its list before the VIs are destroyed, and it
        // is released and its delayed clean-up run while the replaced services are still in place.
        // The saved services return last.
        m_context->SetFirstVI(nullptr);
        s_next.clear();
        m_vis.clear();
        m_context->ReleaseRef();
        ZBContext::ProcessDelayedUnInits();
        GetContextServices() = m_savedServices;
    }

    // A standard VI of the name appended to the context's list.
    VirtualInstrument* Add(std::string const& name) {
        LinkIdentity const id(P(name).data(), m_context, nullptr, LinkIdentity::kArchiveUnknown);
        // The fixture owns the VI until TearDown; the returned pointer is only borrowed.
        m_vis.emplace_back(NewVIOfType(2, id));
        VirtualInstrument* const vi = m_vis.back().get();
        // The first VI becomes the head of the context's list. A later one is linked from its
        // predecessor, which sits at size - 2 because the new one is already in the vector.
        if (m_vis.size() == 1)
            m_context->SetFirstVI(vi);
        else
            s_next[m_vis[m_vis.size() - 2].get()] = vi;
        return vi;
    }

    ZBContext* m_context = nullptr;
    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;
    ContextServices m_savedServices;
    static inline std::map<VirtualInstrument*, VirtualInstrument*> s_next;
};

// The resource-file extension table in its stored, big-endian form.
UHandle ExtensionTable(uint32_t type, char const* ext) {
    // A big-endian count of 1, four zero bytes, the type at offset 8 and the extension at offset
    // 12. Only four bytes are left for the extension, and a shorter one is followed by zeros.
    unsigned char bytes[16] = {0, 0, 0, 1, 0, 0, 0, 0};
    // The high byte goes first whatever the host's order: the shifts are 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<unsigned char>(type >> (24 - 8 * i));
    std::memcpy(bytes + 12, ext, std::strlen(ext));
    UHandle h = DSNewHandle(sizeof bytes);
    std::memcpy(*h, bytes, sizeof bytes);
    return h;
}

TEST_F(InstanceOwnerTest, SavedNamesDropTheVIExtensionAndAreCutTo245Bytes) {
    // Makes "vi" the extension of VI files for the checks that follow; it is cleared again below.
    SetRezExtensions(ExtensionTable(FourCharCode("ZBIN"), "vi"), nullptr);
    VirtualInstrument* vi = Add("Owner.vi");
    unsigned char out[256] = {};
    // The result is the number of bytes dropped: 3 for ".vi", and 0 where the extension stays.
    EXPECT_EQ(MakeSavedVIName(vi, out, 0), 3);
    EXPECT_EQ(Text(out), "Owner");
    EXPECT_EQ(MakeSavedVIName(vi, out, 1), 3);
    EXPECT_EQ(Text(out), "Saved   Owner");
    // Only a VI file's extension goes.
    EXPECT_EQ(MakeSavedVIName(Add("Owner.ctl"), out, 0), 0);
    EXPECT_EQ(Text(out), "Owner.ctl");
    SetRezExtensions(nullptr, nullptr);
    VirtualInstrument* longVI = Add(std::string(250, 'L'));
    EXPECT_EQ(MakeSavedVIName(longVI, out, 1), 0);
    // The prefix "Saved   " takes 8 bytes, which leaves 245 - 8 = 237 of the 250 letters. The
    // result is still 0, since no extension was dropped.
    EXPECT_EQ(Text(out), "Saved   " + std::string(237, 'L'));
    // Without a VI the name comes out empty.
    EXPECT_EQ(MakeSavedVIName(nullptr, out, 0), 0);
    EXPECT_EQ(out[0], 0);
}

TEST_F(InstanceOwnerTest, TheOwnerIsFoundByItsSavedName) {
    Add("First");
    VirtualInstrument* owner = Add("Owner");
    unsigned char instance[256] = {};
    // The instance names its owner in capitals, yet "Owner" is found: the search ignores case.
    // "First" stands ahead of it in the list, so the search has to pass over a VI that does not
    // match.
    MakeInstanceVIName(P("OWNER").data(), 3, instance);
    LinkIdentity const id(instance, m_context, nullptr, LinkIdentity::kArchiveUnknown);
    EXPECT_EQ(FindInstanceOwnerVIFromInstanceIdentity(id, 0), owner);
    // With the prefix the owner name would have to carry it.
    EXPECT_EQ(FindInstanceOwnerVIFromInstanceIdentity(id, 1), nullptr);
    MakeInstanceVIName(P("Saved   Owner").data(), 4, instance);
    LinkIdentity const prefixed(instance, m_context, nullptr, LinkIdentity::kArchiveUnknown);
    // With the last argument 1 the saved names carry the "Saved   " prefix, so the owner name in
    // the instance matches the same VI.
    EXPECT_EQ(FindInstanceOwnerVIFromInstanceIdentity(prefixed, 1), owner);
    MakeInstanceVIName(P("Nobody").data(), 5, instance);
    EXPECT_EQ(FindInstanceOwnerVIFromInstanceIdentity(
                  LinkIdentity(instance, m_context, nullptr, LinkIdentity::kArchiveUnknown), 0),
              nullptr);
}

TEST_F(InstanceOwnerTest, WithAPathTheOwnerIsTheFileThatHoldsTheInstance) {
    Add("Other.vi");
    VirtualInstrument* owner = Add("Holder.vi");
    unsigned char instance[256] = {};
    // The owner name inside the instance name matches no VI here, so a hit can come only from the
    // path.
    MakeInstanceVIName(P("unused").data(), 8, instance);
    // The component before the instance's own names the holding file. It is in capitals, so this
    // comparison ignores case too.
    OwnedPath path = Owned(fAbsPath, {"c", "HOLDER.VI", Text(instance)});
    LinkIdentity const id(instance, m_context, path.get(), LinkIdentity::kArchiveUnknown);
    EXPECT_EQ(FindInstanceOwnerVIFromInstanceIdentity(id, 0), owner);
    // A path of the instance name alone has no holding file in it, so no owner is found.
    OwnedPath shallow = Owned(fAbsPath, {Text(instance)});
    EXPECT_EQ(FindInstanceOwnerVIFromInstanceIdentity(
                  LinkIdentity(instance, m_context, shallow.get(), LinkIdentity::kArchiveUnknown), 0),
              nullptr);
}

TEST_F(InstanceOwnerTest, AnIdentityThatNamesNoInstanceIsReported) {
    // A VI of this very name is in the list, yet the result is null: the name has to parse as an
    // instance name before any owner is looked for.
    Add("Owner");
    CapturedReports reports;
    EXPECT_EQ(FindInstanceOwnerVIFromInstanceIdentity(
                  LinkIdentity(P("Owner").data(), m_context, nullptr, LinkIdentity::kArchiveUnknown), 0),
              nullptr);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "FindInstanceOwnerVIFromInstanceIdentity - ident does not reference instance VI");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
}

}  // namespace ZB_FILE_LOCAL
