// Data-connection URLs: the buffer options split off the base, the actual
// URL and buffer a connection takes from them, resource names rewritten into
// network paths with their machine aliases, and the refnum properties.
#include <gtest/gtest.h>

#include <string>

#include "DiagramSWTestSupport.h"
#include "execsupp/sharewire/SharewireProperties.h"
#include "execsupp/sharewire/SharewireURL.h"
#include "manager/text/StringLStr.h"

namespace ZB_FILE_LOCAL {

// Follows a connection's URL from the caller's text to the address and buffer limits in use. Pure
// parsing is checked first with a table, then the same options are applied to an opened object,
// where only a new base calls for a reconnect. Names from a diagram take another path: they are
// rewritten into network paths, with the machine part looked up through a replaceable hook. The
// last tests read and set the results as refnum properties, including on a refnum that does not
// exist. Object fields are written under the global mutex, as the functions under test are called
// with it held.
std::string TextOf(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<std::size_t>(LHStrLen(h)))
             : std::string();
}

// Works on a null handle as well as on one that already holds text. A failed assertion leaves only
// this helper, so the calling test runs on.
void SetText(LStrHandle* h, std::string const& text) {
    ASSERT_EQ(LStrFromPtr(h, static_cast<int32_t>(text.size()), text.data()), mgNoErr);
}

// Owns one string handle, which callees create or replace through the address of h; whatever is
// there at the end of the scope is disposed of.
struct Handle {
    ~Handle() {
        if (h)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
    LStrHandle h = nullptr;
};

TEST(SharewireURLOptionsTest, SplitsTheOptionsOffTheBase) {
    // The expected noBlock has three states: -1 when the option is absent, 1 for "true" in any
    // case, and 0 for any other value in these rows or none at all.
    struct Row {
        char const* url;
        char const* base;
        int32_t maxBytes, maxPackets, diag, noBlock;
        bool buffered;
    };
    // Recognised options leave the base and unknown ones stay in order, so the first row keeps
    // "x?foo=1". Empty parts between ampersands vanish, and a question mark with nothing left
    // after it goes too. A byte limit of zero or below becomes the default, while one too large
    // for 32 bits is capped at INT32_MAX. Naming either limit turns buffering on; diag and noblock
    // alone do not.
    Row const rows[] = {
        {"x?maxbytes=1000&foo=1&noblock=true", "x?foo=1", 1000, 1, 0, 1, true},
        {"x?maxbytes=0", "x", kSWDefaultMaxBytes, 1, 0, -1, true},
        {"x?maxbytes=-5", "x", kSWDefaultMaxBytes, 1, 0, -1, true},
        {"x?MaxPackets=4&DIAG=True&NoBlock=no", "x", kSWDefaultMaxBytes, 4, 1, 0, true},
        {"x?diag=yes&noblock", "x", kSWDefaultMaxBytes, 1, 0, 0, false},
        {"x?&&a&b=2&&", "x?a&b=2", kSWDefaultMaxBytes, 1, 0, -1, false},
        {"x?maxbytes=99999999999999", "x", INT32_MAX, 1, 0, -1, true},
        {"plain", "plain", kSWDefaultMaxBytes, 1, 0, -1, false},
        {"", "", kSWDefaultMaxBytes, 1, 0, -1, false},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.url);
        SWURLOptions o;
        ASSERT_TRUE(ParseBufferOptions(r.url, std::char_traits<char>::length(r.url), &o));
        EXPECT_EQ(o.base, r.base);
        EXPECT_EQ(o.maxBytes, r.maxBytes);
        EXPECT_EQ(o.maxPackets, r.maxPackets);
        EXPECT_EQ(o.diag, r.diag);
        EXPECT_EQ(o.noBlock, r.noBlock);
        EXPECT_EQ(o.buffered, r.buffered);
    }
}

TEST(SharewireURLOptionsTest, RefusesATextPastTheBound) {
    // One byte over the bound is enough to be refused, and the output must then be left as it was,
    // which the preset base shows.
    std::string const text(kSWMaxURLBytes + 1, 'x');
    SWURLOptions o;
    o.base = "kept";
    EXPECT_FALSE(ParseBufferOptions(text.data(), text.size(), &o));
    EXPECT_EQ(o.base, "kept");
}

// The machine aliases of a VI: "far" is "10.0.0.9"; every other name fails.
MgErr FakeAliases(VirtualInstrument*, LStrHandle name, LStrHandle* out) {
    std::string const text = TextOf(name);
    std::string const address = text == "far" ? "10.0.0.9" : text;
    LStrFromPtr(out, static_cast<int32_t>(address.size()), address.data());
    // A failing lookup still writes a string to the output, so the code under test has to go by
    // the error and not by whether text came back.
    return text == "far" ? mgNoErr : mgArgErr;
}

class SharewireURLTest : public DiagramSWTest {
protected:
    // A null result reads as an empty string here. The expected error defaults to none, so the
    // cases below that give "" also assert that the call itself succeeded.
    std::string Resolve(std::string const& name, MgErr expected = mgNoErr) {
        Handle in;
        Handle out;
        SetText(&in.h, name);
        EXPECT_EQ(ResolveLocalURL(in.h, &out.h, nullptr), expected);
        return TextOf(out.h);
    }
    // Stores the text as the object's URL and applies its options. The returned flag tells whether
    // the actual URL changed, which is what calls for a new connection.
    bool ParseURL(DiagramSW* object, std::string const& url) {
        ThMutexLock lock(gDiagramSWMutex);
        SetText(&object->m_url, url);
        bool changed = false;
        EXPECT_EQ(ParseURLOptions(object, &changed), mgNoErr);
        return changed;
    }
};

TEST_F(SharewireURLTest, TheObjectConnectsToTheBaseWithItsLimits) {
    DiagramSW* object = Open(kSWRead);
    EXPECT_TRUE(ParseURL(object, "x?maxbytes=1000&foo=1&noblock=true"));
    EXPECT_EQ(TextOf(object->m_actualURL), "x?foo=1");
    EXPECT_EQ(object->m_buffer->GetMaxBytes(), 1000);
    // No packet limit was given, so the default of 1 applies next to the explicit 1000 bytes.
    EXPECT_EQ(object->m_buffer->GetMaxSamples(), 1);
    EXPECT_EQ(object->m_accessMode, kSWRead | kSWBuffered);
    EXPECT_EQ(object->m_noBlocking, 1);
    Close(object);
}

TEST_F(SharewireURLTest, ALimitOfZeroOrBelowStillBuffers) {
    for (char const* url : {"x?maxbytes=0", "x?maxbytes=-5"}) {
        DiagramSW* object = Open(kSWRead);
        EXPECT_TRUE(ParseURL(object, url));
        EXPECT_EQ(object->m_buffer->GetMaxBytes(), kSWDefaultMaxBytes) << url;
        // The numeric limit is replaced by the default, but naming the option is what sets the
        // buffered bit.
        EXPECT_EQ(object->m_accessMode & kSWBuffered, kSWBuffered) << url;
        Close(object);
    }
}

TEST_F(SharewireURLTest, ChangedOptionsOnTheSameBaseDoNotReconnect) {
    DiagramSW* object = Open(kSWRead);
    EXPECT_TRUE(ParseURL(object, "x?maxbytes=1000"));
    // The base is "x" both times, so the new limits reach the existing buffer without a reconnect.
    // Below, the limits stay the same and the base alone becomes "y", which does report a change.
    EXPECT_FALSE(ParseURL(object, "x?maxbytes=2000&maxpackets=3"));
    EXPECT_EQ(object->m_buffer->GetMaxBytes(), 2000);
    EXPECT_EQ(object->m_buffer->GetMaxSamples(), 3);
    EXPECT_TRUE(ParseURL(object, "y?maxbytes=2000&maxpackets=3"));
    EXPECT_EQ(TextOf(object->m_actualURL), "y");
    Close(object);
}

TEST_F(SharewireURLTest, AOneComponentNameIsALocalPath) {
    EXPECT_EQ(Resolve("item"), "\\\\localhost\\Zembrol\\item");
    DiagramSW* object = Open(kSWRead);
    {
        // The lock ends with this block because ParseURL takes the same mutex again further down.
        ThMutexLock lock(gDiagramSWMutex);
        SetText(&object->m_url, "item");
        DiagramSWParamBlock pb{};
        EXPECT_EQ(MakeActualURL(object, &pb), mgNoErr);
    }
    // The rewritten path gains a scheme prefix here, which ResolveLocalURL alone does not add.
    EXPECT_EQ(TextOf(object->m_actualURL), "quillet:\\\\localhost\\Zembrol\\item");
    // A caller's URL is never prefixed.
    EXPECT_TRUE(ParseURL(object, "item"));
    EXPECT_EQ(TextOf(object->m_actualURL), "item");
    Close(object);
}

TEST_F(SharewireURLTest, MachineNamesGoThroughTheAliases) {
    // With no resolver stored in the hook, the machine name passes through unchanged.
    EXPECT_EQ(Resolve("\\\\far\\lib\\item"), "\\\\far\\lib\\item");
    gSharewireURLHooks.resolveMachineAlias.store(FakeAliases);
    EXPECT_EQ(Resolve("\\\\far\\lib\\item"), "\\\\10.0.0.9\\lib\\item");
    // A failed lookup keeps the name.
    EXPECT_EQ(Resolve("\\\\near\\lib\\item"), "\\\\near\\lib\\item");
    // One leading backslash means a path without a machine, so localhost is filled in. Without any
    // leading backslash, a name of several components is left alone.
    EXPECT_EQ(Resolve("\\lib\\item"), "\\\\localhost\\lib\\item");
    EXPECT_EQ(Resolve("lib\\item"), "lib\\item");
    // Not a path: the machine part is resolved and the rest kept as it is.
    EXPECT_EQ(Resolve("\\\\far\\a\tb"), "\\\\10.0.0.9\\a\tb");
    // Here a failed lookup gives an empty result, unlike the well-formed path above that keeps its
    // machine name. Text with no machine part at all ends the same way.
    EXPECT_EQ(Resolve("\\\\near\\a\tb"), "");
    EXPECT_EQ(Resolve("a\tb"), "");
}

TEST_F(SharewireURLTest, ANameThatCannotBeRewrittenIsUsedAsItIs) {
    DiagramSW* object = Open(kSWRead);
    std::string const name(kSWMaxURLBytes + 1, 'n');
    {
        ThMutexLock lock(gDiagramSWMutex);
        SetText(&object->m_url, name);
        // The name is one byte past the bound, so it is copied whole and without the prefix, and
        // the call still succeeds. The parameter block may be null on this path.
        EXPECT_EQ(MakeActualURL(object, nullptr), mgNoErr);
    }
    EXPECT_EQ(TextOf(object->m_actualURL), name);
    Close(object);
}

TEST_F(SharewireURLTest, PropertiesOfALiveRefnum) {
    DiagramSW* object = Open(kSWRead);
    ParseURL(object, "x?maxbytes=1000&maxpackets=2");
    SetStatus(0, kSWStatusActive);
    // The property fills two integers: the connection status, then the error code of the deferred
    // result.
    int32_t status[2] = {-1, -1};
    EXPECT_EQ(SharewireGetProperty(object->m_refnum, kSWPropStatus, status), mgNoErr);
    EXPECT_EQ(status[0], kSWStatusActive);
    EXPECT_EQ(status[1], 0);
    // The object holds the code in its HRESULT form: 66 is stored as 0x800A4692, whose low word is
    // 18000 + 66, and is read back as 66. Reading must not clear it, as the check on the field
    // shows.
    object->m_deferredResult = SWResult::MgErrToHResult(66);
    EXPECT_EQ(SharewireGetProperty(object->m_refnum, kSWPropStatus, status), mgNoErr);
    EXPECT_EQ(status[1], 66);
    EXPECT_EQ(object->m_deferredResult, SWResult::MgErrToHResult(66));
    Handle url;
    EXPECT_EQ(SharewireGetProperty(object->m_refnum, kSWPropURL, &url.h), mgNoErr);
    // The property gives the caller's full text with its options, not the shorter base used for
    // connecting.
    EXPECT_EQ(TextOf(url.h), "x?maxbytes=1000&maxpackets=2");
    int32_t limit = 0;
    EXPECT_EQ(SharewireGetProperty(object->m_refnum, kSWPropMaxBytes, &limit), mgNoErr);
    EXPECT_EQ(limit, 1000);
    EXPECT_EQ(SharewireGetProperty(object->m_refnum, kSWPropMaxPackets, &limit), mgNoErr);
    EXPECT_EQ(limit, 2);
    double util = -1;
    Deliver(0, 4);
    EXPECT_EQ(SharewireGetProperty(object->m_refnum, kSWPropBytesUtil, &util), mgNoErr);
    EXPECT_EQ(util, object->m_buffer->GetBytesUtil());
    util = -1;
    EXPECT_EQ(SharewireGetProperty(object->m_refnum, kSWPropPacketsUtil, &util), mgNoErr);
    EXPECT_EQ(util, object->m_buffer->GetSamplesUtil());
    EXPECT_GT(util, 0.0);
    EXPECT_EQ(SharewireGetProperty(object->m_refnum, 7, &limit), mgArgErr);
    // A null output is accepted before the property number is looked at, so even the unknown 7
    // gives no error.
    EXPECT_EQ(SharewireGetProperty(object->m_refnum, 7, nullptr), mgNoErr);
    Close(object);
}

TEST_F(SharewireURLTest, SettingALimitKeepsTheOtherAndTellsTheLibrary) {
    DiagramSW* object = Open(kSWRead);
    ParseURL(object, "x?maxbytes=1000&maxpackets=2");
    // Taken after the URL is applied, so that only the two property writes below are counted.
    int32_t const calls = Count(kFakeSWLimitCalls);
    int32_t limit = 5000;
    EXPECT_EQ(SharewireSetProperty(object->m_refnum, kSWPropMaxBytes, &limit), mgNoErr);
    EXPECT_EQ(object->m_buffer->GetMaxBytes(), 5000);
    // Both limits belong to one buffer, so setting the bytes must carry the old packet limit of 2
    // along, and setting the packets must carry the 5000 bytes.
    EXPECT_EQ(object->m_buffer->GetMaxSamples(), 2);
    limit = 7;
    EXPECT_EQ(SharewireSetProperty(object->m_refnum, kSWPropMaxPackets, &limit), mgNoErr);
    EXPECT_EQ(object->m_buffer->GetMaxBytes(), 5000);
    EXPECT_EQ(object->m_buffer->GetMaxSamples(), 7);
    EXPECT_EQ(Count(kFakeSWLimitCalls), calls + 2);
    for (int32_t property : {0, 1, 4, 5, 7})
        EXPECT_EQ(SharewireSetProperty(object->m_refnum, property, &limit), mgArgErr) << property;
    EXPECT_EQ(SharewireSetProperty(object->m_refnum, kSWPropMaxBytes, nullptr), mgNoErr);
    Close(object);
}

TEST_F(SharewireURLTest, ALibraryWithoutLimitsIsNotTold) {
    // The version is switched before the object is opened, so the whole life of the connection
    // runs against a library that cannot take limits.
    Fake<FakeSWSetVersionProc>("FakeSWSetVersion")(kSharewireLastVersionWithoutLimits);
    DiagramSW* object = Open(kSWRead);
    int32_t limit = 5000;
    EXPECT_EQ(SharewireSetProperty(object->m_refnum, kSWPropMaxBytes, &limit), static_cast<MgErr>(kSWNoLibrary));
    // The error concerns only the library: the object's own buffer has already taken the new
    // limit.
    EXPECT_EQ(object->m_buffer->GetMaxBytes(), 5000);
    EXPECT_EQ(Count(kFakeSWLimitCalls), 0);
    Close(object);
}

// Status, URL and use figures of an unknown refnum read as zero or empty without error. Reading a
// limit clears the output too but returns an error, and setting one is refused. The outputs start
// with other values so that each clearing is visible.
TEST_F(SharewireURLTest, PropertiesOfAnInvalidRefnum) {
    uint32_t const gone = 0x1234;
    int32_t status[2] = {-1, -1};
    EXPECT_EQ(SharewireGetProperty(gone, kSWPropStatus, status), mgNoErr);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 0);
    Handle url;
    SetText(&url.h, "old");
    EXPECT_EQ(SharewireGetProperty(gone, kSWPropURL, &url.h), mgNoErr);
    EXPECT_EQ(TextOf(url.h), "");
    int32_t limit = -1;
    EXPECT_NE(SharewireGetProperty(gone, kSWPropMaxBytes, &limit), mgNoErr);
    EXPECT_EQ(limit, 0);
    double util = -1;
    EXPECT_EQ(SharewireGetProperty(gone, kSWPropBytesUtil, &util), mgNoErr);
    EXPECT_EQ(util, 0.0);
    limit = 10;
    EXPECT_EQ(SharewireSetProperty(gone, kSWPropMaxBytes, &limit), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
