// Address records, dotted text and host names. Names resolve from the
// tests' own table, so no look-up leaves the machine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "manager/net/NetAddress.h"
#include "support/SocketTestSupport.h"

namespace ZB_FILE_LOCAL {

// A Pascal string from a C++ string.
struct PStr {
    // One length byte and room for 255 characters, the most that a Pascal string can hold.
    unsigned char bytes[256] = {};
    explicit PStr(std::string const& s) {
        // The text must be at most 255 characters: the length has to fit one byte, and the copy
        // below goes by s.size(). The longest one here has 100.
        bytes[0] = static_cast<unsigned char>(s.size());
        std::memcpy(bytes + 1, s.data(), s.size());
    }
    // Lets a temporary PStr stand directly as an argument. Its bytes last until the end of the
    // full expression, so the pointer must not be kept beyond the call.
    operator unsigned char const*() const { return bytes; }
};

// Goes by the length byte and not by a terminator, so p must point to a filled Pascal string.
std::string Text(unsigned char const* p) { return std::string(reinterpret_cast<char const*>(p + 1), p[0]); }

class NetAddressTest : public SocketTest {
protected:
    void SetUp() override {
        SocketTest::SetUp();
        // The count is shared by the tests, so it starts again from 0 here. Doing this after the
        // base set-up keeps look-ups made there out of a test's totals.
        TestNameService::Lookups() = 0;
    }
};

TEST_F(NetAddressTest, DottedTextIsConvertedWithoutALookUp) {
    struct Case {
        char const* text;
        uint32_t ip;
    };
    for (Case c : {Case{"127.0.0.1", 0x7F000001}, Case{"10.1.2.3", 0x0A010203}, Case{"255.255.255.255", 0xFFFFFFFF},
                   Case{"0.0.0.0", 0}, Case{"010.0.0.1", 0x0A000001}}) {
        uint32_t ip = 1;
        EXPECT_EQ(NCParseIPArray(PStr(c.text), &ip), mgNoErr) << c.text;
        EXPECT_EQ(ip, c.ip) << c.text;
    }
    EXPECT_EQ(TestNameService::Lookups().load(), 0);
}

TEST_F(NetAddressTest, TextThatIsNotFourPartsOfAtMost255GoesToTheNameLookUp) {
    // In turn: a part above 255, too few parts, too many, an empty part in the middle, an empty
    // last part, and a number too large for 32 bits, which must not wrap round into a valid part.
    for (char const* text : {"1.2.3.300", "1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3.", "99999999999.1.1.1"}) {
        uint32_t ip = 1;
        EXPECT_EQ(NCParseIPArray(PStr(text), &ip), ncBadAddressErr) << text;
        // An unknown host is an error, never 0xFFFFFFFF reported as success.
        EXPECT_EQ(ip, 0u);
        EXPECT_EQ(TestNameService::LastName(), text);
    }
    // One look-up for each of the six texts; the count runs on through the loop.
    EXPECT_EQ(TestNameService::Lookups().load(), 6);
}

TEST_F(NetAddressTest, HostNamesAreLookedUpAndAnEmptyTextIsThisMachine) {
    uint32_t ip = 0;
    EXPECT_EQ(NCParseIPArray(PStr("localhost"), &ip), mgNoErr);
    EXPECT_EQ(ip, kLoopback);
    char self[256] = {};
    // The machine's own name is fetched first, to compare with the name that the empty text sends
    // to the look-up.
    ASSERT_EQ(PlatformGetHostName(self, sizeof self), 0);
    ip = 0;
    EXPECT_EQ(NCParseIPArray(PStr(""), &ip), mgNoErr);
    EXPECT_EQ(ip, kLoopback);
    EXPECT_EQ(TestNameService::LastName(), self);
    // A null text succeeds like the empty one instead of being an argument error.
    EXPECT_EQ(NCParseIPArray(nullptr, &ip), mgNoErr);
    EXPECT_EQ(NCParseIPArray(PStr("no-such-host"), &ip), ncBadAddressErr);
}

TEST_F(NetAddressTest, TheMachinePartOfAPathLikeTextIsUsed) {
    uint32_t ip = 0;
    // Two separators are needed for a machine part: the first "::" ends "localhost", and "lib::vi"
    // is left as the rest.
    EXPECT_EQ(NCParseIPArray(PStr("localhost::lib::vi"), &ip), mgNoErr);
    EXPECT_EQ(TestNameService::LastName(), "localhost");
    // With one "::" the machine part is empty: this machine.
    ip = 0;
    EXPECT_EQ(NCParseIPArray(PStr("lib::vi"), &ip), mgNoErr);
    EXPECT_EQ(ip, kLoopback);
    char self[256] = {};
    PlatformGetHostName(self, sizeof self);
    EXPECT_EQ(TestNameService::LastName(), self);
}

TEST_F(NetAddressTest, ANameWithANulIsRefusedAndLongNamesAreCut) {
    uint32_t ip = 0;
    // The explicit length of 11 (9 letters, the NUL and the x) keeps the NUL inside the string.
    // Read as a C string, the text would be "localhost" and would resolve, so the refusal has to
    // come from checking the full length.
    EXPECT_EQ(NCParseIPArray(PStr(std::string("localhost\0x", 11)), &ip), ncBadAddressErr);
    EXPECT_EQ(NCParseIPArray(PStr(std::string(100, 'a')), &ip), ncBadAddressErr);
    // The 100 letters were shortened before the look-up, which saw just the first
    // kNCMachineNameMax of them.
    EXPECT_EQ(TestNameService::LastName(), std::string(kNCMachineNameMax, 'a'));
}

TEST_F(NetAddressTest, TheAddressListHoldsACountAndTheAddress) {
    UHandle list = nullptr;
    uint32_t ip = 0;
    // The list goes in as null and comes back as a new handle, while the plain address is filled
    // in by the same call.
    ASSERT_EQ(NCStrToIPArray(PStr("10.0.0.7"), &ip, &list), mgNoErr);
    ASSERT_NE(list, nullptr);
    // Four bytes of count, then four for the single address, which is why the second copy below
    // reads at offset 4.
    ASSERT_EQ(DSGetHandleSize(list), 8);
    int32_t count = 0;
    uint32_t listed = 0;
    std::memcpy(&count, *list, 4);
    std::memcpy(&listed, *list + 4, 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(listed, 0x0A000007u);
    EXPECT_EQ(ip, 0x0A000007u);
    // A failed conversion leaves a count of 0 in the given handle.
    EXPECT_EQ(NCStrToIPArray(PStr("nowhere"), nullptr, &list), ncBadAddressErr);
    // The handle of the first call was passed in again, so its count must drop from 1 to 0. The
    // null address output did not turn the result into an argument error.
    std::memcpy(&count, *list, 4);
    EXPECT_EQ(count, 0);
    DSDisposeHandle(list);
    // With both outputs null there is nowhere to put a result, so even good text is refused.
    EXPECT_EQ(NCStrToIPArray(PStr("10.0.0.7"), nullptr, nullptr), mgArgErr);
}

TEST_F(NetAddressTest, AddressesTurnIntoHostNamesOrDottedText) {
    unsigned char text[256];
    // A last argument of 0 asks for the host name, 1 for the dotted text.
    EXPECT_EQ(NCIPToStr2(kLoopback, text, 0), mgNoErr);
    EXPECT_EQ(Text(text), "localhost");
    EXPECT_EQ(NCIPToStr2(kLoopback, text, 1), mgNoErr);
    EXPECT_EQ(Text(text), "127.0.0.1");
    // A failed look-up falls back to the dotted form.
    EXPECT_EQ(NCIPToStr2(0xC0A80A0B, text, 0), mgNoErr);
    // Byte by byte, 0xC0 is 192, 0xA8 is 168, 0x0A is 10 and 0x0B is 11. The failed look-up does
    // not show in the result code.
    EXPECT_EQ(Text(text), "192.168.10.11");
    EXPECT_EQ(NCIPToStr2(kLoopback, nullptr, 0), mgArgErr);
}

TEST_F(NetAddressTest, WithDNSLookUpOffTheDottedTextComesBack) {
    gNCSettings.dnsLookupEnabled = false;
    TestNameService::Lookups() = 0;
    unsigned char text[256];
    // The setting outranks the 0 that asks for a name: the same call gives "localhost" while
    // look-ups are enabled.
    EXPECT_EQ(NCIPToStr2(kLoopback, text, 0), mgNoErr);
    EXPECT_EQ(Text(text), "127.0.0.1");
    EXPECT_EQ(TestNameService::Lookups().load(), 0);
}

TEST_F(NetAddressTest, AddressRecordsOfBothKinds) {
    NetAddr a;
    // Filled with a pattern so that a field the conversion leaves alone shows up; the port, for
    // one, must come back as 0.
    std::memset(&a, 0xAB, sizeof a);
    ASSERT_EQ(NCStrToAddr(PStr("127.0.0.1"), &a), mgNoErr);
    EXPECT_EQ(a.kind, kNCAddrInternet);
    EXPECT_EQ(a.ip, kLoopback);
    EXPECT_EQ(a.port, 0);
    unsigned char text[256];
    EXPECT_EQ(NCAddrToStr(&a, text, 1), mgNoErr);
    EXPECT_EQ(Text(text), "127.0.0.1");

    // The record still holds the internet address from above, so the call has to change its kind
    // as well as the name.
    ASSERT_EQ(NCNameToAddr(PStr("an-infrared-device-with-a-long-name"), &a), mgNoErr);
    EXPECT_EQ(a.kind, kNCAddrIrda);
    // The name is cut to its first 24 characters, without an error.
    EXPECT_STREQ(a.deviceName, "an-infrared-device-with-");
    EXPECT_EQ(NCAddrToStr(&a, text, 0), mgNoErr);
    EXPECT_EQ(Text(text), "an-infrared-device-with-");
    // Here an empty or null name is an error, unlike in NCParseIPArray, where it stands for this
    // machine.
    EXPECT_EQ(NCNameToAddr(PStr(""), &a), ncBadAddressErr);
    EXPECT_EQ(NCNameToAddr(nullptr, &a), ncBadAddressErr);
    // A kind that is neither of the two is refused.
    a.kind = 2;
    EXPECT_EQ(NCAddrToStr(&a, text, 0), mgArgErr);
}

// One text with the two parts expected from it; result is 1 when the text was split and 0 when it
// stays whole as the machine part.
struct SplitCase {
    char const* text;
    int32_t result;
    char const* machine;
    char const* rest;
};

TEST(NetAddressSplit, MachineNamesSplitAtTheirFirstDoubleColon) {
    // Two separators split at the first: "host::lib::vi" gives "host" and "lib::vi", and "::a::b"
    // gives an empty machine and "a::b". With a single one, as in "lib::vi", the whole text
    // becomes the rest. A lone "::" has nothing to split and stays in the machine part.
    SplitCase const cases[] = {{"host", 0, "host", ""},
                               {"host::lib::vi", 1, "host", "lib::vi"},
                               {"lib::vi", 1, "", "lib::vi"},
                               {"::", 0, "::", ""},
                               {"a:", 0, "a:", ""},
                               {"", 0, "", ""},
                               {"::a::b", 1, "", "a::b"}};
    for (SplitCase const& c : cases) {
        SCOPED_TRACE(c.text);
        unsigned char machine[256], rest[256];
        EXPECT_EQ(NCSplitMachineName(PStr(c.text), machine, rest), c.result);
        EXPECT_EQ(Text(machine), c.machine);
        EXPECT_EQ(Text(rest), c.rest);
    }
    // Null outputs are skipped, and the text may be its own output.
    PStr inPlace("host::lib::vi");
    // Source and output are the same 256 bytes, so the length byte goes from 13 to 4 in place. The
    // result is still 1 although the rest is not stored.
    EXPECT_EQ(NCSplitMachineName(inPlace, inPlace.bytes, nullptr), 1);
    EXPECT_EQ(Text(inPlace.bytes), "host");
}

}  // namespace ZB_FILE_LOCAL
