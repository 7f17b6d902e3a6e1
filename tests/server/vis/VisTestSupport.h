// A context hierarchy with the VI server's reference jars, for the tests of
// application and VI references: the context's posted procedures (its own
// close among them) are recorded instead of queued.
#pragma once

#include <memory>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/app/HierarchyOpen.h"
#include "context/support/ContextChain.h"
#include "context/support/ContextTestSupport.h"
#include "server/vis/refs/VIRef.h"

// Builds a context chain for a test, with the event queue and the VI server references started
// first, and swaps the posting service for a recorder. The recorder is a lambda without captures,
// so it reaches the fixture through the static s_current, which is set before the swap. Posted
// calls collect in m_posted until RunPosted runs them. TearDown destroys the chain while the
// recorder is still installed, and then puts the saved services back.
class VisTest : public ContextTest {
protected:
    struct Posted {
        WPostedProc proc;
        intptr_t a1, a2, a3, a4;
    };

    void SetUp() override {
        ContextTest::SetUp();
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        m_saved = GetContextServices();
        s_current = this;
        GetContextServices().postUserProc = [](WPostedProc proc, int32_t, int32_t, intptr_t a1, intptr_t a2,
                                               intptr_t a3, intptr_t a4, int32_t, WPostedProc) {
            s_current->m_posted.push_back({proc, a1, a2, a3, a4});
            return MgErr{mgNoErr};
        };
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_savedMyComputer = gMyComputerZBContext;
        gMyComputerZBContext = m_chain->context;
    }
    void TearDown() override {
        gMyComputerZBContext = m_savedMyComputer;
        m_chain.reset();
        GetContextServices() = m_saved;
        VIServerRefsStop();
        WEventQueueInit(0);
        ContextTest::TearDown();
    }
    void RunPosted() {
        // Moving the list out first lets a procedure post again while the loop runs: the new call
        // lands in m_posted and waits for the next RunPosted.
        auto calls = std::move(m_posted);
        m_posted.clear();
        for (Posted const& c : calls)
            c.proc(c.a1, c.a2, c.a3, c.a4);
    }

    std::unique_ptr<ContextChain> m_chain;
    std::vector<Posted> m_posted;

private:
    static inline VisTest* s_current = nullptr;
    ContextServices m_saved;
    ZBContext* m_savedMyComputer = nullptr;
};
