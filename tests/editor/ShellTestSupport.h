// The shell's tests: recording doubles of the main event services, and a
// fixture with the window manager up, the main event procedure bound to the
// pseudo-window -2 behind the default filter, start-up counted as done and
// every report captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "editor/base/MainEventServices.h"
#include "editor/events/EventPosting.h"
#include "support/CapturedReports.h"
#include "support/WindowTestSupport.h"

// The names of the services called since the last clear, in order.
std::vector<std::string>& ServiceCalls();
// Every entry of the table records its calls and answers 0, false or null.
void RecordAllServices();
// How many calls of the service were recorded.
int CallsOf(std::string const& name);

// Word 5 of the internals record, the call-nesting level.
void SetCallNesting(int32_t level);

class ShellFixture : public WindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // An internal message: what -1000 (or the given code), target -2, code
    // number, then a1 ...
    static WEvent Message(intptr_t number, std::initializer_list<intptr_t> args, intptr_t what = kWEvZBMessage);
    static void Dispatch(WEvent event);
    // Entries in the queue, purged ones included.
    static int32_t Queued();
    // Runs single passes of the loop.
    static void Pump(int passes = 1);

    CapturedReports m_reports;
};
