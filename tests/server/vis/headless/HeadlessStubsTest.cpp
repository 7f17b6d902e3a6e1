// The headless user-interface entry points: every stub of the table gives
// its answer, the six the base layer keeps alike, the alerts go to the host
// forwarding or the console.
#include <gtest/gtest.h>

#include <string>

#include "manager/app/WindowManager.h"
#include "server/vis/headless/HeadlessStubs.h"
#include "server/vis/refs/VIServerHooks.h"

namespace ZB_FILE_LOCAL {

// Calls the headless entry points directly and checks the fixed answer of each. A walk over the
// stub table covers its entries by kind of answer, direct calls cover the window, hook and
// error-text functions, and the alerts are checked both when they are printed and when they go to
// the forwarding hook. The hook outlives the test that sets it, so that test clears it before it
// ends.
TEST(HeadlessStubsTest, EveryStubGivesItsAnswer) {
    ASSERT_GT(gHeadlessStubCount, 0u);
    for (size_t i = 0; i < gHeadlessStubCount; ++i) {
        HeadlessStub const& stub = gHeadlessStubs[i];
        SCOPED_TRACE(stub.name);
        switch (stub.answer) {
        case HeadlessAnswer::Void:
            stub.entry();
            break;
        case HeadlessAnswer::Zero:
            EXPECT_EQ(reinterpret_cast<intptr_t (*)()>(stub.entry)(), 0);
            break;
        case HeadlessAnswer::One:
            EXPECT_EQ(reinterpret_cast<int32_t (*)()>(stub.entry)(), 1);
            break;
        case HeadlessAnswer::NotSupported:
            EXPECT_EQ(reinterpret_cast<int32_t (*)()>(stub.entry)(), 53);
            break;
        case HeadlessAnswer::ZeroRect: {
            const Rect r = reinterpret_cast<Rect (*)()>(stub.entry)();
            // OR-ing the four edges gives 0 only when each of them is 0, so one comparison checks
            // the whole rectangle.
            EXPECT_EQ(r.top | r.left | r.bottom | r.right, 0);
            break;
        }
        }
    }
}

TEST(HeadlessStubsTest, TheBaseLayersWindowStubsAnswerAlike) {
    WSetup(nullptr, nullptr);
    WRestore(nullptr);
    WHide(nullptr);
    WQuitNestedMainLoop();
    EXPECT_EQ(DRectRgn(nullptr), nullptr);
    DDestroyRgn(nullptr);
}

TEST(HeadlessStubsTest, InternalHooksGiveTheirAnswers) {
    EXPECT_EQ(LoadVIFrontPanel(nullptr), 53);
    EXPECT_EQ(FileDialogPrompt(nullptr, nullptr, nullptr), 43);
    EXPECT_EQ(FileDialogPromptEx(nullptr, nullptr, nullptr, nullptr), 43);
    EXPECT_EQ(IsPanelImageUnavailable(nullptr), 1);
    EXPECT_EQ(GetPanelImageHook(), 53);
    // The buffer starts as a counted string of length 3, so the zero length checked below must
    // have been written by the call.
    unsigned char text[8] = {3, 'a', 'b', 'c'};
    GetErrorCodeText(7, text);
    EXPECT_EQ(text[0], 0);
}

TEST(HeadlessStubsTest, WAlertPrintsTheWholeMessage) {
    unsigned char msg[256];
    // 255 is the largest length a one-byte count can hold. The text fills msg[1] to msg[255]
    // without a terminator, so the print has to go by the count.
    msg[0] = 255;
    for (int i = 1; i <= 255; ++i)
        msg[i] = static_cast<unsigned char>('a' + i % 26);
    testing::internal::CaptureStdout();
    EXPECT_EQ(WAlert(msg, 1), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Error Message =" + std::string(reinterpret_cast<char*>(msg + 1), 255) + "\n");
}

TEST(HeadlessStubsTest, AlertsGoToTheHostWhenOneIsAttached) {
    static unsigned char const kMsg[] = "\x02" "hi";
    EXPECT_EQ(OneButtonAlert(kMsg, nullptr), 0);
    EXPECT_EQ(TwoButtonAlert(kMsg, nullptr, nullptr), 0);
    auto& hook = GetVIServerHooks().forwardAlert;
    hook.store([](int32_t buttons, unsigned char const* msg, unsigned char const*, unsigned char const*) {
        // The answer carries both the button count and the length byte of the message: one button
        // with "hi" gives 1 * 10 + 2 = 12, two buttons give 22.
        return buttons * 10 + msg[0];
    });
    EXPECT_EQ(OneButtonAlert(kMsg, nullptr), 12);
    EXPECT_EQ(TwoButtonAlert(kMsg, nullptr, nullptr), 22);
    hook.store(nullptr);
}

}  // namespace ZB_FILE_LOCAL
