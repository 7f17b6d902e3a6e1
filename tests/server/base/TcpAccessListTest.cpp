// The TCP access list: entry syntax and kinds, compilation, the query order
// from the last entry, the paranoid rule, control, and the log lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "server/base/AccessListTestSupport.h"
#include "server/base/BoundedLookup.h"
#include "server/base/TcpAccessList.h"
#include "support/CapturedReports.h"
#include "support/SleepingLookUps.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

using TcpList = Compiled<TcpAccessList, ZBSSpecifyTcpAccess>;

// Compiles text lists into TCP access lists and queries them with peer addresses in host order,
// the first octet in the top byte. A query walks from the last entry to the first and stops at the
// first one that decides, and without a match the peer is refused. Numeric entries need no name
// service, domain entries look up the peer's name and host entries look up the entry's address.
// Replaced resolvers answer those look-ups, either at once from a small table or after a sleep, so
// tests with name entries do not depend on the network.
constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return a << 24 | b << 16 | c << 8 | d;
}

class TcpAccessListTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureProcessZone(), mgNoErr); }
    // Captures the lines that compilation and queries report, which several tests search.
    CapturedReports m_reports;
};

// Host names answered by the test in place of the name service; every
// look-up is counted.
class FakeNames {
public:
    FakeNames() {
        // The resolver is a pair of plain function pointers, so the counters are static and have
        // to be zeroed for each new object.
        s_reverse = s_forward = 0;
        TcpAccessResolver const fake{NameOf, AddressOf};
        // The call returns the resolver that was in place, which the destructor puts back.
        m_saved = SetTcpAccessResolver(&fake);
    }
    ~FakeNames() { SetTcpAccessResolver(&m_saved); }
    FakeNames(FakeNames const&) = delete;
    FakeNames& operator=(FakeNames const&) = delete;

    static inline int s_reverse = 0;
    static inline int s_forward = 0;

private:
    struct Name {
        uint32_t address;
        char const* name;
    };
    // The names sit around the domain lab.local: inside it in mixed case, equal to it, ending in
    // its text without the dot, and containing it in the middle. One starts with a digit and one
    // is empty.
    static constexpr Name kNames[] = {
        {Ip(10, 1, 2, 3), "PC1.Lab.Local"}, {Ip(10, 1, 2, 4), "lab.local"},
        {Ip(10, 1, 2, 5), "xlab.local"},    {Ip(10, 1, 2, 6), "pc1.lab.local.net"},
        {Ip(10, 1, 2, 7), "10.1.2.7"},      {Ip(10, 1, 2, 8), ""},
        {Ip(10, 9, 9, 9), "build.example.com"},
    };
    static MgErr NameOf(uint32_t address, unsigned char* name) {
        ++s_reverse;
        for (Name const& n : kNames)
            if (n.address == address) {
                // The answer is a Pascal string, with the length first and the characters after it
                // without a terminator.
                name[0] = static_cast<unsigned char>(std::strlen(n.name));
                std::memcpy(name + 1, n.name, name[0]);
                return mgNoErr;
            }
        return 54;
    }
    // The comparison is exact, case included, and the length is compared first so that memcmp runs
    // over equally long names.
    static MgErr AddressOf(unsigned char const* name, uint32_t* address) {
        ++s_forward;
        for (Name const& n : kNames)
            if (name[0] == std::strlen(n.name) && std::memcmp(name + 1, n.name, name[0]) == 0) {
                *address = n.address;
                return mgNoErr;
            }
        return 54;
    }
    TcpAccessResolver m_saved{};
};

TEST_F(TcpAccessListTest, EntriesClassify) {
    struct Case {
        char const* entry;
        bool valid;
        uint32_t flags;
        uint32_t address;
        uint32_t mask;
        // The position of the plus or minus in the entry, counted from 1: 1 for \"+*\", 2 for
        // \"c+*\" and 0 where no valid prefix was found.
        int sign;
    };
    // The low digit of the flags is the kind: 1 invalid, 2 everyone, 3 a full address, 4 a host
    // name, 5 an address prefix, 6 a domain. A plus adds 0x20000 and a leading c another 0x40000,
    // so \"c+*\" gives 0x60002. The mask has one full byte for each octet given: \"+10.0.*\" gives
    // 0xFFFF0000. An invalid entry reports flags 1 without the allow bit, even after a plus.
    Case const cases[] = {
        {"c+*", true, 0x60002, 0, 0, 2},
        {"+*", true, 0x20002, 0, 0, 1},
        {"-*", true, 0x2, 0, 0, 1},
        {"+10.0.*", true, 0x20005, 0x0A000000, 0xFFFF0000, 1},
        {"+10.*", true, 0x20005, 0x0A000000, 0xFF000000, 1},
        {"+1.2.3.4*", true, 0x20005, 0x01020304, 0xFFFFFFFF, 1},
        {"+192.168.1.20", true, 0x20003, 0xC0A80114, 0xFFFFFFFF, 1},
        {"+*.lab.local", true, 0x20006, 0, 0, 1},
        {"-*.Lab.Local", true, 0x6, 0, 0, 1},
        {"+PC-1_x.lab.Local", true, 0x20004, 0, 0, 1},
        {"+1.2.3", false, 1, 0, 0, 1},
        {"+1..2", false, 1, 0, 0, 1},
        {"+300.1.1.1", false, 1, 0, 0, 1},
        {"+256.0.0.1", false, 1, 0, 0, 1},
        {"+10.*.1", false, 1, 0, 0, 1},
        {"+10*", false, 1, 0, 0, 1},
        {"+1.2.3.4.5", false, 1, 0, 0, 1},
        {"+10.0.0.1 ", false, 1, 0, 0, 1},
        {"+*foo", false, 1, 0, 0, 1},
        {"+*.", false, 1, 0, 0, 1},
        {"+host.", false, 1, 0, 0, 1},
        {"+a..b", false, 1, 0, 0, 1},
        {"+a.123", false, 1, 0, 0, 1},
        {"C+*", false, 1, 0, 0, 0},
        {"*", false, 1, 0, 0, 0},
        {"+", false, 1, 0, 0, 1},
        {"", false, 1, 0, 0, 0},
    };
    for (Case const& c : cases) {
        // A fresh copy for each case, because P inserts the length byte into the string it is
        // given.
        std::string text = c.entry;
        unsigned address = 0, mask = 0;
        // Starting at -1 shows that flags and sign are written for invalid entries as well.
        int flags = -1, sign = -1;
        EXPECT_EQ(ZBSValidateTcpAccessEntry(P(text), &address, &mask, &flags, &sign), c.valid) << c.entry;
        EXPECT_EQ(static_cast<uint32_t>(flags), c.flags) << c.entry;
        EXPECT_EQ(address, c.address) << c.entry;
        EXPECT_EQ(mask, c.mask) << c.entry;
        EXPECT_EQ(sign, c.sign) << c.entry;
    }
    std::string text = "+*";
    // Each of the four outputs may be null when the caller wants just the verdict.
    EXPECT_TRUE(ZBSValidateTcpAccessEntry(P(text), nullptr, nullptr, nullptr, nullptr));
}

// Address-like patterns as long as an entry can be are classified from their
// own bytes alone.
TEST_F(TcpAccessListTest, FullLengthAddressPatternsAreInvalid) {
    for (char const fill : {'1', '.', '*'}) {
        // With the plus this makes 255 characters, the most a length byte can express.
        std::string text = "+" + std::string(254, fill);
        int flags = -1;
        EXPECT_FALSE(ZBSValidateTcpAccessEntry(P(text), nullptr, nullptr, &flags, nullptr)) << fill;
        EXPECT_EQ(flags, 1) << fill;
    }
}

TEST_F(TcpAccessListTest, CompilationStoresEveryEntryAndLogsIt) {
    // The last entry is invalid because of its capital C. It still takes a place in the list, so
    // the count is 4.
    TcpList const list({"c+*", "+10.0.*", "-PC1.Lab.Local", "C+x"});
    ASSERT_NE(list.get(), nullptr);
    TcpAccessListData const& d = **list.get();
    ASSERT_EQ(d.count, 4);
    // Valid entries are stored without their prefix and in lower case, while the invalid one keeps
    // its whole text as written.
    EXPECT_EQ(Text(d.entries[0].pattern), "*");
    EXPECT_EQ(Text(d.entries[1].pattern), "10.0.*");
    EXPECT_EQ(Text(d.entries[2].pattern), "pc1.lab.local");
    EXPECT_EQ(Text(d.entries[3].pattern), "C+x");
    EXPECT_EQ(d.entries[3].flags, 1u);
    EXPECT_TRUE(m_reports.contains("ZBSSpecifyTcpAccess(0x"));
    // The line shows the entry's index, its address and mask, its flags and its pattern.
    EXPECT_TRUE(m_reports.contains("     1: 0x0a000000:0xffff0000 0x020005 10.0.*"));
    EXPECT_TRUE(m_reports.contains("     3: 0x00000000:0x00000000 0x000001 C+x"));
    EXPECT_EQ(m_reports.last().file, "server/srvraccs");
}

TEST_F(TcpAccessListTest, TheLastMatchingEntryDecides) {
    struct Case {
        std::vector<std::string> entries;
        uint32_t peer;
        int paranoid;
        bool allowed;
        bool control;
    };
    Case const cases[] = {
        {{"+*", "-10.1.2.*"}, Ip(10, 1, 3, 4), 0, true, false},
        {{"+*", "-10.1.2.*"}, Ip(10, 1, 2, 9), 0, false, false},
        {{"-10.1.2.*", "+*"}, Ip(10, 1, 2, 9), 0, true, false},
        {{"c+*"}, Ip(1, 2, 3, 4), 1, true, true},
        {{"+127.0.0.1"}, Ip(127, 0, 0, 1), 1, true, false},
        {{"+127.0.0.1"}, Ip(127, 0, 0, 2), 1, false, false},
        {{}, Ip(127, 0, 0, 1), 0, false, false},
        // An invalid last entry refuses when paranoid, else it is skipped.
        {{"+*", "+1.2.3"}, Ip(9, 9, 9, 9), 1, false, false},
        {{"+*", "+1.2.3"}, Ip(9, 9, 9, 9), 0, true, false},
        // A deny entry whose peer has no name.
        {{"+*", "-*.lab.local"}, Ip(10, 255, 255, 1), 1, false, false},
        {{"+*", "-*.lab.local"}, Ip(10, 255, 255, 1), 0, true, false},
        // An allow entry that cannot apply never admits.
        {{"+*.lab.local"}, Ip(10, 255, 255, 1), 1, false, false},
    };
    FakeNames const names;
    for (Case const& c : cases) {
        TcpList const list(c.entries);
        EXPECT_EQ(ZBSTcpAccessAllowed(list.get(), c.peer, c.paranoid), c.allowed) << c.entries.size();
        EXPECT_EQ(ZBSTcpControlAllowed(list.get(), c.peer, c.paranoid), c.control) << c.entries.size();
    }
}

TEST_F(TcpAccessListTest, WithoutAListEveryPeerIsRefused) {
    EXPECT_FALSE(ZBSTcpAccessAllowed(nullptr, Ip(127, 0, 0, 1), 0));
    EXPECT_TRUE(m_reports.contains("ZBSTcpAccessAllowed: 127.0.0.1 returns DENIED"));
    TcpList const list({"+10.0.*"});
    EXPECT_TRUE(ZBSTcpAccessAllowed(list.get(), Ip(10, 0, 7, 7), 0));
    // A numeric entry is matched without a look-up, so both names in the following line are empty.
    EXPECT_TRUE(m_reports.contains("Address 0x0a000707 10.0.7.7 matched by entry '10.0.*'"));
    EXPECT_TRUE(m_reports.contains("  flags 0x0000, dnsName '', ipName ''"));
    EXPECT_TRUE(m_reports.contains("ZBSTcpAccessAllowed: 10.0.7.7 returns ALLOWED"));
}

TEST_F(TcpAccessListTest, ANullTextFreesTheList) {
    // A bare list instead of the holder class, because the test watches the handle itself change.
    TcpAccessList list = nullptr;
    TextList const text({"+*"});
    ASSERT_EQ(ZBSSpecifyTcpAccess(&list, text.get()), mgNoErr);
    ASSERT_NE(list, nullptr);
    // Recompiling reuses the handle with the new count.
    TextList const two({"-*", "+*"});
    ASSERT_EQ(ZBSSpecifyTcpAccess(&list, two.get()), mgNoErr);
    EXPECT_EQ((*list)->count, 2);
    // A null text frees the list and sets the caller's pointer to null. The holder's destructor
    // relies on the same call.
    EXPECT_EQ(ZBSSpecifyTcpAccess(&list, nullptr), mgNoErr);
    EXPECT_EQ(list, nullptr);
}

TEST_F(TcpAccessListTest, DomainEntriesMatchThePeersReverseName) {
    FakeNames const names;
    struct Case {
        char const* what;
        uint32_t peer;
        int paranoid;
        bool allowed;
    } const cases[] = {
        {"a name in the domain, any case", Ip(10, 1, 2, 3), 0, true},
        {"the domain itself", Ip(10, 1, 2, 4), 0, false},
        {"a name ending in the text without its dot", Ip(10, 1, 2, 5), 0, false},
        {"the domain inside a longer name", Ip(10, 1, 2, 6), 0, false},
        {"the other domain", Ip(10, 9, 9, 9), 0, true},
        {"a digit-first name counts as none", Ip(10, 1, 2, 7), 0, false},
        {"an empty name", Ip(10, 1, 2, 8), 0, false},
        {"a failed look-up", Ip(10, 1, 2, 99), 0, false},
        {"a failed look-up under a paranoid deny", Ip(10, 1, 2, 99), 1, false},
    };
    // The walk starts at the example.com entry and reaches the lab.local one last. A peer that
    // fails its look-up therefore passes all three entries when not paranoid, and is refused at
    // the middle one when paranoid.
    TcpList const list({"+*.lab.local", "-*.other.org", "+*.example.com"});
    for (Case const& c : cases) {
        // The counter is static and would otherwise add up over the cases.
        FakeNames::s_reverse = 0;
        EXPECT_EQ(ZBSTcpAccessAllowed(list.get(), c.peer, c.paranoid), c.allowed) << c.what;
        // One reverse look-up per query, however many domain entries.
        EXPECT_EQ(FakeNames::s_reverse, 1) << c.what;
    }
    EXPECT_TRUE(m_reports.contains("Address 0x0a010203 10.1.2.3 matched by entry '*.lab.local'"));
    EXPECT_TRUE(m_reports.contains("  flags 0x0000, dnsName 'pc1.lab.local', ipName ''"));
    // A deny entry of a domain the peer is in refuses it.
    TcpList const deny({"+*", "-*.lab.local"});
    // The first peer is pc1.lab.local and is refused. The second, xlab.local, lacks the dot before
    // the domain, so the walk goes on to \"+*\".
    EXPECT_FALSE(ZBSTcpAccessAllowed(deny.get(), Ip(10, 1, 2, 3), 0));
    EXPECT_TRUE(ZBSTcpAccessAllowed(deny.get(), Ip(10, 1, 2, 5), 0));
    // A nameless peer under a paranoid deny entry.
    EXPECT_FALSE(ZBSTcpAccessAllowed(deny.get(), Ip(10, 1, 2, 7), 1));
    EXPECT_TRUE(ZBSTcpAccessAllowed(deny.get(), Ip(10, 1, 2, 7), 0));
}

TEST_F(TcpAccessListTest, HostEntriesAreResolvedOnEveryQuery) {
    FakeNames const names;
    TcpList const list({"+*", "-build.example.com", "-gone.example.com"});
    EXPECT_FALSE(ZBSTcpAccessAllowed(list.get(), Ip(10, 9, 9, 9), 0));
    EXPECT_TRUE(ZBSTcpAccessAllowed(list.get(), Ip(10, 9, 9, 8), 0));
    // Two look-ups for each of the two queries. The gone entry fails first, then the build entry
    // resolves: to the peer in the first query, which refuses it, and to another address in the
    // second, which leaves \"+*\" to admit it.
    EXPECT_EQ(FakeNames::s_forward, 4);
    // A deny entry whose name does not resolve refuses only when paranoid.
    EXPECT_FALSE(ZBSTcpAccessAllowed(list.get(), Ip(10, 9, 9, 8), 1));
    TcpList const allow({"+build.example.com"});
    // Paranoid mode does not stand in the way of an allow entry whose name resolves to the peer.
    EXPECT_TRUE(ZBSTcpAccessAllowed(allow.get(), Ip(10, 9, 9, 9), 1));
    EXPECT_FALSE(ZBSTcpAccessAllowed(allow.get(), Ip(10, 9, 9, 1), 1));
    // Host entries turn the entry's name into an address, so the peer's own name is not asked for.
    EXPECT_EQ(FakeNames::s_reverse, 0);
}

// A resolver whose look-ups sleep until the test wakes them (10 s at most),
// then answer one name each way.
class SleepingNames : public SleepingLookUps {
public:
    SleepingNames() {
        TcpAccessResolver const sleeping{NameOf, AddressOf};
        m_saved = SetTcpAccessResolver(&sleeping);
    }
    ~SleepingNames() {
        // Comes before the restore, so that look-ups begun with these functions are dealt with
        // while they are still installed.
        Drain();
        SetTcpAccessResolver(&m_saved);
    }
    SleepingNames(SleepingNames const&) = delete;
    SleepingNames& operator=(SleepingNames const&) = delete;

private:
    static MgErr NameOf(uint32_t, unsigned char* name) {
        Sleep();
        std::string text = "pc1.lab.local";
        unsigned char const* const pascal = P(text);
        // P has already put the length byte in front, so text.size() is 14 for the 13 characters
        // and one copy moves both.
        std::memcpy(name, pascal, text.size());
        return mgNoErr;
    }
    static MgErr AddressOf(unsigned char const*, uint32_t* address) {
        Sleep();
        *address = Ip(10, 9, 9, 9);
        return mgNoErr;
    }
    TcpAccessResolver m_saved{};
};

TEST_F(TcpAccessListTest, ANameNotKnownInTimeCountsAsAFailedLookUp) {
    struct Case {
        char const* what;
        std::vector<std::string> entries;
        uint32_t peer;
        int paranoid;
        // The verdict while the look-up still sleeps, and below it the verdict once names are
        // answered.
        bool allowedAsleep;
        bool allowedAwake;
    } const cases[] = {
        {"a domain entry that admits", {"+*.lab.local"}, Ip(10, 1, 2, 3), 0, false, true},
        {"a host entry that admits", {"+build.example.com"}, Ip(10, 9, 9, 9), 1, false, true},
        {"a domain entry that refuses, paranoid", {"+*", "-*.lab.local"}, Ip(10, 1, 2, 3), 1, false, false},
        {"a host entry that refuses, paranoid", {"+*", "-build.example.com"}, Ip(10, 9, 9, 9), 1, false, false},
        {"a domain deny entry when not paranoid", {"+*", "-*.lab.local"}, Ip(10, 1, 2, 3), 0, true, false},
    };
    for (Case const& c : cases) {
        SleepingNames const names;
        TcpList const list(c.entries);
        // Answered while the look-up sleeps, as a failed look-up.
        EXPECT_EQ(ZBSTcpAccessAllowed(list.get(), c.peer, c.paranoid), c.allowedAsleep) << c.what;
        // No look-up had answered when the query returned, so the verdict above did not wait for
        // the name.
        EXPECT_EQ(SleepingNames::Answered().load(), 0) << c.what;
        SleepingNames::Wake();
        // Waits for the late look-up to end, so that the second query does not meet one still
        // running.
        ASSERT_TRUE(WaitFor([] { return RunningLookups() == 0; }, std::chrono::seconds(10))) << c.what;
        EXPECT_EQ(ZBSTcpAccessAllowed(list.get(), c.peer, c.paranoid), c.allowedAwake) << c.what;
    }
}

TEST_F(TcpAccessListTest, APeerNameForTheLogIsItsAddressUntilKnown) {
    SleepingNames const names;
    // Room for the length byte and the 255 characters it can announce.
    unsigned char name[256];
    // The buffer is filled even though the call returns an error: it then holds the dotted
    // address, ready for the log.
    EXPECT_EQ(TcpPeerName(Ip(10, 1, 2, 3), name), ncTimeOutErr);
    EXPECT_EQ(Text(name), "10.1.2.3");
    SleepingNames::Wake();
    ASSERT_TRUE(WaitFor([] { return RunningLookups() == 0; }, std::chrono::seconds(10)));
    EXPECT_EQ(TcpPeerName(Ip(10, 1, 2, 3), name), mgNoErr);
    EXPECT_EQ(Text(name), "pc1.lab.local");
}

TEST_F(TcpAccessListTest, DottedAddresses) {
    unsigned char out[32];
    // The call returns a pointer to its result, so it can be passed straight on. The longest
    // dotted form has 15 characters and a length byte, which fits the 32 bytes.
    EXPECT_EQ(Text(ZBSIPToDottedPStr(Ip(255, 0, 10, 1), out)), "255.0.10.1");
    EXPECT_EQ(Text(ZBSIPToDottedPStr(0, out)), "0.0.0.0");
}

}  // namespace ZB_FILE_LOCAL
