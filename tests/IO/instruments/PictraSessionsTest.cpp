// Image-acquisition sessions with the image simulator: the cookie registry
// and the attribute calls bound by name from the driver string.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "IO/instruments/PictraSessions.h"
#include "exec/support/ExecTestSupport.h"
#include "manager/app/ExternalCode.h"
#include "server/remote/RTResourceLibrary.h"
#include "support/LStrTestSupport.h"

namespace ZB_FILE_LOCAL {

// The type codes tell the attribute calls how to treat the untyped value pointer, so the code and
// the C++ type behind the pointer must agree: kInt32 goes with int32_t, and 0x0A goes with a
// double below.
constexpr int32_t kInt32 = 0x03;
constexpr uint32_t kWordAttr = 7;
constexpr uint32_t kFloatAttr = 0x101;
constexpr uint32_t kStringAttr = 0x200;
constexpr uint32_t kSession = 0xABCD;
// A string with its length in the first byte: 4, then the four letters of imaq.
unsigned char const kDriverName[] = "\x04imaq";

// The attribute calls reach the simulator through the driver string, while the tests look into it
// through their own handle, m_sim. Each test starts with one registered cookie, m_cookie, standing
// for session 0xABCD.
class PictraSessionsTest : public ExecSurroundings {
protected:
    void SetUp() override {
        ExecSurroundings::SetUp();
        m_copy.emplace(ZB_SIM_IMAGE);
        ASSERT_TRUE(m_copy->Placed());
        // This loads the same file that the driver string names, so the functions bound by the
        // attribute calls and those the tests query share one state.
        ASSERT_EQ(LoadExternalLibrary(m_copy->File().c_str(), &m_sim, nullptr, 0), mgNoErr);
        // The reset gives each test a count of sets that starts at 0, which the exact counts of 5
        // and 0 below need.
        Sim<void (*)()>("zbsim_image_reset")();
        m_driver = Driver("zbsim_image_get", "zbsim_image_set");
        ASSERT_EQ(PictraRegisterNewSesn(kDriverName, 0, kSession, &m_cookie), mgNoErr);
    }
    void TearDown() override {
        PictraUnRegisterSesn(&m_cookie, nullptr);
        // The library is unloaded before the copy of its file is removed.
        UnloadExternalLibrary(m_sim);
        m_copy.reset();
        ExecSurroundings::TearDown();
    }
    // Looks the function up on each call. Fn must match the simulator's real signature, since the
    // cast checks nothing, and a missing name is reported with its text.
    template <class Fn>
    Fn Sim(char const* name) {
        void* entry = nullptr;
        EXPECT_EQ(FindExternalSymbol(name, &m_sim, &entry), mgNoErr) << name;
        return reinterpret_cast<Fn>(entry);
    }
    // The driver string: an unused item, the library, the getter, the setter.
    std::string Driver(std::string const& getter, std::string const& setter, std::string library = "") const {
        // An empty library name means the placed simulator, so a test names a library just when it
        // wants another one.
        if (library.empty())
            library = m_copy->File();
        // Each item ends in its own zero byte, and c_str() adds one more, so the list ends in an
        // empty item. The zeros are appended as characters because a C string would stop at the
        // first.
        return std::string("imaq") + '\0' + library + '\0' + getter + '\0' + setter + '\0';
    }
    MgErr Get(uint32_t attribute, void* value, int32_t type) {
        return PictraGetAttribute(m_cookie, 0, m_driver.c_str(), attribute, value, type);
    }
    MgErr Set(uint32_t attribute, void const* value, int32_t type) {
        return PictraSetAttribute(m_cookie, 0, m_driver.c_str(), attribute, value, type);
    }
    int Sets() { return Sim<int (*)()>("zbsim_image_sets")(); }

    std::optional<rtlib::ResourceFolderCopy> m_copy;
    MODULE_ID m_sim = nullptr;
    std::string m_driver;
    uint32_t m_cookie = 0;
};

TEST_F(PictraSessionsTest, SessionZeroOrNoCookieOutputIsRefused) {
    uint32_t cookie = 77;
    EXPECT_EQ(PictraRegisterNewSesn(kDriverName, 0, 0, &cookie), mgArgErr);
    // The 77 put in beforehand is still there, so a refused registration leaves the output alone.
    EXPECT_EQ(cookie, 77u);
    EXPECT_EQ(PictraRegisterNewSesn(kDriverName, 0, 5, nullptr), mgArgErr);
}

TEST_F(PictraSessionsTest, ACookieGivesItsSessionUntilItIsUnregisteredOnce) {
    uint32_t cookie = 0;
    // A null driver name is accepted, and the new cookie must differ from the one SetUp
    // registered, as both are live.
    ASSERT_EQ(PictraRegisterNewSesn(nullptr, 0, 42, &cookie), mgNoErr);
    EXPECT_NE(cookie, 0u);
    EXPECT_NE(cookie, m_cookie);
    uint32_t session = 0;
    EXPECT_EQ(PictraReturnIDs(&cookie, &session), mgNoErr);
    EXPECT_EQ(session, 42u);
    // Cleared so that the 42 below can come from the unregister call and not from the earlier
    // lookup.
    session = 0;
    EXPECT_EQ(PictraUnRegisterSesn(&cookie, &session), mgNoErr);
    EXPECT_EQ(session, 42u);
    // The cookie variable keeps its value after the first unregister, so this is a real second
    // attempt with a stale cookie.
    EXPECT_EQ(PictraUnRegisterSesn(&cookie, &session), mgArgErr);
    EXPECT_NE(PictraReturnIDs(&cookie, &session), mgNoErr);
    EXPECT_EQ(PictraUnRegisterSesn(nullptr, &session), mgArgErr);
}

TEST_F(PictraSessionsTest, NoCookieLeavesTheSessionOutputAlone) {
    uint32_t session = 9;
    // A cookie of 0 or a null pointer counts as having no session: the call succeeds and the 9
    // stays. A caller can't tell from the result alone that nothing was looked up.
    uint32_t const none = 0;
    EXPECT_EQ(PictraReturnIDs(&none, &session), mgNoErr);
    EXPECT_EQ(PictraReturnIDs(nullptr, &session), mgNoErr);
    EXPECT_EQ(session, 9u);
    // Flipping bits 20 to 23 of a live cookie gives a nonzero value that was not registered.
    // Unlike cookie 0, it is an error.
    uint32_t const forged = m_cookie ^ 0x00F00000u;
    EXPECT_NE(PictraReturnIDs(&forged, &session), mgNoErr);
    EXPECT_EQ(session, 9u);
}

TEST_F(PictraSessionsTest, AttributesAreSetAndGotByType) {
    int32_t const word = 1234;
    EXPECT_EQ(Set(kWordAttr, &word, kInt32), mgNoErr);
    EXPECT_EQ(Sim<uint64_t (*)(uint32_t)>("zbsim_image_word")(kWordAttr), 1234u);
    // The driver receives the registered session 0xABCD, not the cookie the caller passed.
    EXPECT_EQ(Sim<uint32_t (*)()>("zbsim_image_session")(), kSession);
    int32_t got = 0;
    EXPECT_EQ(Get(kWordAttr, &got, kInt32), mgNoErr);
    EXPECT_EQ(got, 1234);

    double const rate = 29.97;
    EXPECT_EQ(Set(kFloatAttr, &rate, 0x0A), mgNoErr);
    double read = 0;
    EXPECT_EQ(Get(kFloatAttr, &read, 0x0A), mgNoErr);
    // Exact comparison holds because the double passes through unchanged, with no arithmetic on
    // the way.
    EXPECT_EQ(read, 29.97);

    uint8_t const on = 1;
    EXPECT_EQ(Set(kWordAttr, &on, kPictraBoolean), mgNoErr);
    EXPECT_EQ(Sim<uint64_t (*)(uint32_t)>("zbsim_image_word")(kWordAttr), 1u);
    // A boolean byte of 2 is stored as 0: the value 1 counts as true, not just any nonzero byte.
    uint8_t const odd = 2;
    EXPECT_EQ(Set(kWordAttr, &odd, kPictraBoolean), mgNoErr);
    EXPECT_EQ(Sim<uint64_t (*)(uint32_t)>("zbsim_image_word")(kWordAttr), 0u);

    LStrHolder const text = HeldLStr("Camera 1");
    LStrHandle handle = text.get();
    // The value passed for a string is the address of the handle, not the handle itself. The
    // holder keeps owning the string.
    EXPECT_EQ(Set(kStringAttr, &handle, kPictraString), mgNoErr);
    EXPECT_STREQ(Sim<char const* (*)()>("zbsim_image_text")(), "Camera 1");
    // The five sets are the word, the double, the two booleans and the string; the gets in between
    // are not counted.
    EXPECT_EQ(Sets(), 5);
}

TEST_F(PictraSessionsTest, ABooleanReadsTrueOnlyForOne) {
    // The starting 7 is neither answer, so the 0 that follows must have been written by the call.
    uint8_t flag = 7;
    // The attribute's word is put straight into the simulator, past the setter, so 2 reaches the
    // getter as a raw value. It reads as false, matching the rule for setting.
    Sim<void (*)(uint32_t, uint32_t)>("zbsim_image_put")(kWordAttr, 2);
    EXPECT_EQ(Get(kWordAttr, &flag, kPictraBoolean), mgNoErr);
    EXPECT_EQ(flag, 0);
    Sim<void (*)(uint32_t, uint32_t)>("zbsim_image_put")(kWordAttr, 1);
    EXPECT_EQ(Get(kWordAttr, &flag, kPictraBoolean), mgNoErr);
    EXPECT_EQ(flag, 1);
}

TEST_F(PictraSessionsTest, AnEmptyStringIsNotSetButTheDriverIsBoundFirst) {
    LStrHolder const empty = HeldLStr("");
    LStrHandle handle = empty.get();
    // With a library that can't be loaded, even an empty string gives an error, which shows that
    // binding comes before the check for an empty value.
    std::string const missing = Driver("zbsim_image_get", "zbsim_image_set", "no_such_driver.so");
    EXPECT_NE(PictraSetAttribute(m_cookie, 0, missing.c_str(), kStringAttr, &handle, kPictraString), mgNoErr);
    EXPECT_EQ(Set(kStringAttr, &handle, kPictraString), mgNoErr);
    // A null handle is treated like an empty string: success, with no call to the setter.
    LStrHandle none = nullptr;
    EXPECT_EQ(Set(kStringAttr, &none, kPictraString), mgNoErr);
    EXPECT_EQ(Sets(), 0);
}

TEST_F(PictraSessionsTest, BindingStopsAtTheFirstMissingFunction) {
    // A get fails here although its getter exists, because both functions are bound before either
    // is used. Either missing name gives 15.
    std::string const noSetter = Driver("zbsim_image_get", "zbsim_image_nothing");
    int32_t value = 0;
    EXPECT_EQ(PictraGetAttribute(m_cookie, 0, noSetter.c_str(), kWordAttr, &value, kInt32), 15);
    std::string const noGetter = Driver("zbsim_image_nothing", "zbsim_image_set");
    EXPECT_EQ(PictraGetAttribute(m_cookie, 0, noGetter.c_str(), kWordAttr, &value, kInt32), 15);
    EXPECT_EQ(PictraGetAttribute(m_cookie, 0, nullptr, kWordAttr, &value, kInt32), mgArgErr);
    uint32_t const forged = m_cookie ^ 0x00F00000u;
    EXPECT_NE(PictraGetAttribute(forged, 0, m_driver.c_str(), kWordAttr, &value, kInt32), mgNoErr);
    EXPECT_EQ(Get(kWordAttr, nullptr, kInt32), mgArgErr);
    // The last call uses the good driver string, so the failures above have not spoiled later
    // binding or the cookie.
    EXPECT_EQ(Get(kWordAttr, &value, kInt32), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
