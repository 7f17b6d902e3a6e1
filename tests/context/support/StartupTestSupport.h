// A fixture for the hierarchy's start-up: the linker's close operation is
// installed, so that released contexts go; at the end every list of the
// hierarchy must be empty and every global null.
#pragma once

#include <fstream>
#include <string>

#include "context/app/ContextServices.h"
#include "context/dirchain/ShellServices.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/support/ContextTestSupport.h"

class StartupTest : public ContextTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An application file in the engine's path with the keys of section "zbrt".
    void WriteAppFile(std::string const& enginePath, std::string const& keys);
    // Every start-up global is null and every list empty.
    static void ExpectNothingLeft();

    ContextServices m_savedContext;
    ExecBehaviorServices m_savedExec;
};
