// The tag listeners: told of a target's connection state in the order they
// registered, each once, and no longer after they leave.
#include "IO/tags/TagTargetListeners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IO/IONameServices.h"
#include "editor/base/MainEventServices.h"
#include "server/remote/connections/RTCloseSteps.h"
#include "support/HookSlotsRestored.h"

namespace ZB_FILE_LOCAL {

struct Heard {
    std::string url;
    int32_t state;
};

void Record(void* user, unsigned char const* url, int32_t state) {
    static_cast<std::vector<Heard>*>(user)->push_back({std::string(reinterpret_cast<char const*>(url) + 1, url[0]), state});
}

void Other(void* user, unsigned char const*, int32_t) {
    ++*static_cast<int*>(user);
}

constexpr unsigned char kUrl[] = "\x0B" "10.0.0.7:22";

TEST(TagTargetListenersTest, EveryListenerHearsTheURLAndTheStateOnce) {
    std::vector<Heard> heard;
    int others = 0;
    ASSERT_EQ(RegisterTagTargetListener(Record, &heard), 0);
    ASSERT_EQ(RegisterTagTargetListener(Record, &heard), 0);
    ASSERT_EQ(RegisterTagTargetListener(Other, &others), 0);
    NotifyTagTargetState(kUrl, kTagTargetDisconnected);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].url, "10.0.0.7:22");
    EXPECT_EQ(heard[0].state, 0);
    EXPECT_EQ(others, 1);
    UnRegisterTagTargetListener(Record, &heard);
    NotifyTagTargetState(kUrl, 1);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(others, 2);
    UnRegisterTagTargetListener(Other, &others);
    NotifyTagTargetState(kUrl, 0);
    EXPECT_EQ(others, 2);
    EXPECT_EQ(RegisterTagTargetListener(nullptr, nullptr), 1);
}

TEST(TagTargetListenersTest, TheHostTargetCloseReachesTheListenersOnceInstalled) {
    HookSlotsRestored const restored;
    MainEventServices const savedServices = GetMainEventServices();
    std::vector<Heard> heard;
    ASSERT_EQ(RegisterTagTargetListener(Record, &heard), 0);
    InstallIONameServices();
    auto const notify = gRTCloseHooks.notifyTagTargetState.load();
    ASSERT_NE(notify, nullptr);
    notify(kUrl, kTagTargetDisconnected);
    UnRegisterTagTargetListener(Record, &heard);
    GetMainEventServices() = savedServices;
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].url, "10.0.0.7:22");
}

}  // namespace ZB_FILE_LOCAL
