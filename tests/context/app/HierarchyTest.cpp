/*
 * Builds small trees of systems, nodes, processes and contexts and checks their naming rules,
 * lookups, reference counts, printed form and order of destruction. ContextChain supplies a ready
 * tree with one object per level; where the order of destruction matters, the tree is built from
 * the Logged types instead, whose destructors append to gLog. The fixture empties that log before
 * a test and afterwards requires the global lists and the context queue to be empty, so a test
 * must close whatever it opened beside the chain. CodeOf turns a thrown ZBExcept into its code, so
 * that a refused construction can be compared like a return value.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "context/app/ZBContextBinding.h"
#include "context/support/ContextChain.h"
#include "context/support/ContextTestSupport.h"
#include "manager/format/ZBExcept.h"

namespace ZB_FILE_LOCAL {

// Filled by destructors in the order they run. Its address also serves some tests as a non-null
// pointer that is no listed hierarchy object.
std::vector<std::string> gLog;

// Levels that write their destruction into the log.
struct LoggedSystem : ZBSystem {
    // The PStrOf buffer is a temporary that ends with the base constructor call, so the name read
    // again in the destructor cannot come from that buffer.
    LoggedSystem(ZBSystem* parent, std::string const& name) : ZBSystem(parent, PStrOf(name).data(), nullptr) {}
    // This body runs before the base destructor, while Name() can still be read.
    ~LoggedSystem() override { gLog.push_back("system " + TextOf(Name())); }
};
struct LoggedNode : CompNode {
    // The holder comes by reference because the node takes the target out of it:
    // ShutdownReleasesEverythingOnceInOrder finds the holder empty after construction.
    LoggedNode(ZBSystem* system, std::string const& name, ZBTargetHolder& target)
        : CompNode(system, PStrOf(name).data(), target, nullptr) {}
    ~LoggedNode() override { gLog.push_back("node " + TextOf(Name())); }
};
struct LoggedProcess : ZBProcess {
    LoggedProcess(CompNode* node, std::string const& name) : ZBProcess(node, PStrOf(name).data(), nullptr) {}
    ~LoggedProcess() override { gLog.push_back("process " + TextOf(Name())); }
};
struct LoggedContext : ZBContext {
    LoggedContext(ZBProcess* process, std::string const& name, ZBContextBindingHolder& binding)
        : ZBContext(process, PStrOf(name).data(), binding, nullptr) {}
    ~LoggedContext() override { gLog.push_back("context " + TextOf(GetName())); }
};

// A target whose going on line fails for the contexts named in errors.
struct OnlineTarget : TestTarget {
    using TestTarget::TestTarget;
    MgErr GoOnline(ZBContext* context, int32_t, int32_t) override {
        // The visit is recorded before the error is looked up, so a failing context appears in
        // visited too.
        visited.push_back(TextOf(context->GetName()));
        auto const it = errors.find(TextOf(context->GetName()));
        return it == errors.end() ? mgNoErr : it->second;
    }
    // Keyed by context name; a name without an entry goes on line successfully.
    std::map<std::string, MgErr> errors;
    std::vector<std::string> visited;
};

// Moves ownership from the unique_ptr to a holder. release() gives up the first claim without
// destroying the target, so one owner remains, and ReleaseZBTarget is how that owner lets go.
ZBTargetHolder HolderOf(std::unique_ptr<TestTarget> target) {
    return ZBTargetHolder(target.release(), ReleaseZBTarget);
}

class HierarchyTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        gLog.clear();
    }
    void TearDown() override {
        // Locals of the test body, a ContextChain among them, are destroyed before TearDown runs.
        // An object still listed here therefore means a reference that was never returned.
        EXPECT_TRUE(ZBSystemsList().Empty());
        EXPECT_TRUE(ZBCompNodeList().Empty());
        EXPECT_TRUE(ZBProcessList().Empty());
        EXPECT_TRUE(ZBContextList().Empty());
        EXPECT_TRUE(gCtxtQueue.empty());
        ContextTest::TearDown();
    }
};

// Runs make and gives the code of a ZBExcept, or mgNoErr when nothing was thrown; other exceptions
// pass through. When a constructor throws, the new expression frees the memory itself, so the
// lambdas have nothing to delete.
MgErr CodeOf(std::function<void()> const& make) {
    try {
        make();
    } catch (ZBExcept const& e) {
        return e.err();
    }
    return mgNoErr;
}

TEST_F(HierarchyTest, NamesOfLengthZeroAreRefusedLikeNull) {
    ContextChain chain(NewTarget("RT", "localhost"));
    // Kept in a named vector because the loop goes on using data(); the buffer of a temporary
    // would be gone by then.
    const std::vector<unsigned char> empty = PStrOf("");
    // The cast gives both list elements the same pointer type; a plain nullptr beside empty.data()
    // would leave the loop's list without a deducible type.
    for (unsigned char const* name : {static_cast<unsigned char const*>(nullptr), empty.data()}) {
        EXPECT_EQ(CodeOf([&] { new ZBSystem(nullptr, name, nullptr); }), 1);
        EXPECT_EQ(CodeOf([&] {
                      // Made inside the lambda, so both rounds of the loop hand the constructor a
                      // filled holder.
                      ZBTargetHolder target = HolderOf(NewTarget("RT", "other"));
                      new CompNode(chain.system, name, target, nullptr);
                  }),
                  kNoMachineAliasErr);
        EXPECT_EQ(CodeOf([&] { new ZBProcess(chain.node, name, nullptr); }), 1);
        EXPECT_EQ(CodeOf([&] {
                      ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
                      new ZBContext(chain.process, name, binding, nullptr);
                  }),
                  kContextNoNameErr);
    }
    // A good name with an empty binding is refused with the same code as a missing name.
    EXPECT_EQ(CodeOf([&] {
                  ZBContextBindingHolder none;
                  new ZBContext(chain.process, PStrOf("No binding").data(), none, nullptr);
              }),
              kContextNoNameErr);
    // The one entry in each list is the chain's own object: a refused constructor must leave
    // nothing linked, neither globally nor in its parent.
    EXPECT_EQ(ZBSystemsList().Size(), 1u);
    EXPECT_EQ(ZBCompNodeList().Size(), 1u);
    EXPECT_EQ(ZBProcessList().Size(), 1u);
    EXPECT_EQ(ZBContextList().Size(), 1u);
    EXPECT_EQ(chain.process->Contexts().Size(), 1u);
}

TEST_F(HierarchyTest, Lookups) {
    ContextChain chain(NewTarget("RT", "localhost"));
    auto other = NewTarget("RT", "10.0.0.2");
    // The raw pointer is saved before the move, since a lookup below tells the nodes apart by
    // target.
    TestTarget* otherTarget = other.get();
    ZBTargetHolder holder = HolderOf(std::move(other));
    // Shares the name of the chain's node on purpose, so that only the target can distinguish the
    // two.
    auto* second = new CompNode(chain.system, PStrOf("localhost").data(), holder, nullptr);
    second->AddRef();
    auto* childA = new ZBSystem(chain.system, PStrOf("A").data(), nullptr);
    auto* childB = new ZBSystem(chain.system, PStrOf("B").data(), nullptr);
    childA->AddRef();
    childB->AddRef();
    ZBContext* marked = chain.AddContext("Marked");
    // Marking hides the context from FindZBContext, while the counting functions still include it.
    marked->MarkNoAppRefs(1);
    RunCases({
        {"system by name", [&] { EXPECT_EQ(FindZBSystemByName(PStrOf("Default ZBSystem").data()), chain.system); }},
        {"system by null or empty name",
         [&] {
             EXPECT_EQ(FindZBSystemByName(nullptr), nullptr);
             EXPECT_EQ(FindZBSystemByName(PStrOf("").data()), nullptr);
         }},
        {"case-sensitive", [&] { EXPECT_EQ(chain.system->FindCompNode(PStrOf("LocalHost").data(), nullptr), nullptr); }},
        {"node without target: the first",
         [&] { EXPECT_EQ(chain.system->FindCompNode(PStrOf("localhost").data(), nullptr), chain.node); }},
        {"node with a target skips others",
         [&] { EXPECT_EQ(chain.system->FindCompNode(PStrOf("localhost").data(), otherTarget), second); }},
        {"child system not first", [&] { EXPECT_EQ(chain.system->FindZBSystem(PStrOf("B").data()), childB); }},
        {"process", [&] { EXPECT_EQ(chain.node->FindZBProcess(PStrOf("Zembrol").data()), chain.process); }},
        {"context by name", [&] {
             EXPECT_EQ(chain.process->FindZBContext(PStrOf("Main Application Instance").data()), chain.context);
         }},
        {"marked context never found",
         [&] {
             EXPECT_EQ(chain.process->FindZBContext(PStrOf("Marked").data()), nullptr);
             // With the chain's context marked as well, no findable context is left and even a
             // null name yields nothing. The lookup by name stands earlier in the list because it
             // would fail after this step.
             chain.context->MarkNoAppRefs(1);
             EXPECT_EQ(chain.process->FindZBContext(nullptr), nullptr);
         }},
        {"count and nth",
         [&] {
             // The main context and the marked one make 2. The index starts at zero, so 1 is the
             // marked context and 2 lies past the end.
             EXPECT_EQ(ZBSystemCountContexts(chain.system), 2);
             EXPECT_EQ(ZBSystemGetNthContext(chain.system, 1), marked);
             EXPECT_EQ(ZBSystemGetNthContext(chain.system, 2), nullptr);
             // An address that is no listed system counts as having no contexts.
             EXPECT_EQ(ZBSystemCountContexts(reinterpret_cast<ZBSystem*>(&gLog)), 0);
         }},
    });
    // The test took these three references itself and the chain knows nothing of them; left open,
    // they would still be listed in TearDown.
    CloseCompNodeObj(&second);
    CloseZBSystemObj(&childA);
    CloseZBSystemObj(&childB);
}

// A null name asks for the first context that is not marked, so marking the first one moves the
// answer on to the second.
TEST_F(HierarchyTest, FindZBContextOfNullSkipsMarked) {
    ContextChain chain(NewTarget("RT", "localhost"));
    ZBContext* later = chain.AddContext("Later");
    chain.context->MarkNoAppRefs(1);
    EXPECT_EQ(chain.process->FindZBContext(nullptr), later);
}

TEST_F(HierarchyTest, ReleaseAtZeroDestroys) {
    auto* system = new LoggedSystem(nullptr, "Lone");
    // Nobody has taken a reference yet, so the count is already 0. The release answers 0 rather
    // than -1 and still destroys the system, after which the pointer must not be used.
    EXPECT_EQ(system->ReleaseRef(), 0);
    EXPECT_EQ(gLog, std::vector<std::string>{"system Lone"});
}

// Changed row: a child system takes one reference on its parent, and
// unlinking returns it.
TEST_F(HierarchyTest, AChildSystemHoldsOneParentReference) {
    auto* parent = new LoggedSystem(nullptr, "Parent");
    parent->AddRef();
    auto* child = new LoggedSystem(parent, "Child");
    child->AddRef();
    // One reference from AddRef above and one taken by the child make 2.
    EXPECT_EQ(parent->RefCount(), 2);
    // A system is refused as its own child with code 1.
    EXPECT_EQ(CodeOf([&] { parent->Add(static_cast<ZBSystem*>(parent)); }), 1);
    // The cast is needed because a LoggedSystem** does not convert to the ZBSystem** that the
    // close function takes.
    CloseZBSystemObj(reinterpret_cast<ZBSystem**>(&child));
    EXPECT_EQ(parent->RefCount(), 1);
    // The child had to go first: its end brought the parent's count from 2 to 1, so this close
    // gives back the last reference and the log ends with the parent.
    CloseZBSystemObj(reinterpret_cast<ZBSystem**>(&parent));
    EXPECT_EQ(gLog, (std::vector<std::string>{"system Child", "system Parent"}));
}

// Changed row: removing a node that is not in the system releases nothing.
TEST_F(HierarchyTest, AStrayRemoveReleasesNothing) {
    ContextChain chain(NewTarget("RT", "localhost"));
    auto* other = new ZBSystem(nullptr, PStrOf("Other").data(), nullptr);
    other->AddRef();
    const int32_t before = chain.system->RefCount();
    // The node belongs to chain.system, so there is nothing to unlink here. The call still answers
    // success, and neither system's count may move.
    EXPECT_EQ(other->Remove(chain.node), mgNoErr);
    EXPECT_EQ(chain.node->GetParent(), chain.system);
    EXPECT_EQ(chain.system->RefCount(), before);
    EXPECT_EQ(other->RefCount(), 1);
    // Re-parenting the node is refused and leaves the second list as it was.
    EXPECT_EQ(CodeOf([&] { other->Add(chain.node); }), 1);
    EXPECT_TRUE(other->Nodes().Empty());
    EXPECT_EQ(chain.node->GetParent(), chain.system);
    CloseZBSystemObj(&other);
}

TEST_F(HierarchyTest, GoOnlineStopsOnlyWhenAsked) {
    auto owned = std::make_unique<OnlineTarget>(nullptr, nullptr, nullptr, nullptr, nullptr);
    // The chain takes over the target on the next line; this pointer stays usable because the
    // chain outlives its last use.
    OnlineTarget* target = owned.get();
    ContextChain chain(std::move(owned), "First");
    chain.AddContext("Second");
    chain.AddContext("Third");
    target->errors = {{"Second", 7}, {"Third", 8}};
    // With a first argument of 0 the walk goes on after an error and returns the first one: Second
    // fails with 7, Third is still visited and its 8 is dropped.
    EXPECT_EQ(chain.process->GoOnline(0, 0), 7);
    EXPECT_EQ(target->visited, (std::vector<std::string>{"First", "Second", "Third"}));
    target->visited.clear();
    // With 1 the walk ends at the first failure, so Third is never visited.
    EXPECT_EQ(chain.process->GoOnline(1, 0), 7);
    EXPECT_EQ(target->visited, (std::vector<std::string>{"First", "Second"}));
}

TEST_F(HierarchyTest, CloseOfAStalePointerLeavesIt) {
    ContextChain chain(NewTarget("RT", "localhost"));
    // Not a listed process, so closing it must answer success and leave the caller's pointer as it
    // was instead of setting it to null.
    auto* stale = reinterpret_cast<ZBProcess*>(&gLog);
    EXPECT_EQ(CloseZBProcessObj(&stale), mgNoErr);
    EXPECT_EQ(stale, reinterpret_cast<ZBProcess*>(&gLog));
    ZBProcess** none = nullptr;
    EXPECT_EQ(CloseZBProcessObj(none), mgNoErr);
}

TEST_F(HierarchyTest, Printers) {
    ContextChain chain(NewTarget("RT", "localhost"));
    char address[32];
    // The width is two hex digits per pointer byte: with 8-byte pointers that is 16 digits, and
    // with the prefix and the terminator 19 of the 32 characters.
    std::snprintf(address, sizeof address, "0x%0*llx", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(chain.node)));
    { DebugStream s("test", 1, "", kDPrintf); s << static_cast<CompNode const*>(chain.node); }
    EXPECT_EQ(m_reports.last().text, std::string("[CompNode \"localhost\" (") + address + ")]");
    std::snprintf(address, sizeof address, "0x%0*llx", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(chain.system)));
    { DebugStream s("test", 1, "", kDPrintf); s << static_cast<ZBSystem const*>(chain.system); }
    EXPECT_EQ(m_reports.last().text, std::string("ZBSystem{") + address + ",\"Default ZBSystem\"}");
    {
        // The inner block ends the stream before the report is read.
        DebugStream s("test", 1, "", kDPrintf);
        s << static_cast<ZBSystem const*>(nullptr) << ' ' << static_cast<ZBProcess const*>(nullptr);
    }
    // Null pointers print as NULL with an empty name, in the brackets of their own type.
    EXPECT_EQ(m_reports.last().text, "ZBSystem{NULL,\"\"} [ZBProcess \"\" (NULL)]");
}

TEST_F(HierarchyTest, ShutdownReleasesEverythingOnceInOrder) {
    // The counter is static and runs on across tests, so only the difference is meaningful.
    const int destroyedBefore = TestTarget::s_destroyed;
    auto* system = new LoggedSystem(nullptr, "Default ZBSystem");
    system->AddRef();
    auto* remote = new LoggedSystem(system, "ZB Remote Panels");
    remote->AddRef();
    ZBTargetHolder target = HolderOf(NewTarget("RT", "localhost"));
    auto* node = new LoggedNode(system, "localhost", target);
    node->AddRef();
    // The node has taken the target, which leaves the holder empty.
    EXPECT_FALSE(target);
    auto* process = new LoggedProcess(node, "Zembrol");
    process->AddRef();
    std::vector<ZBContext*> contexts;
    for (char const* name : {"Main Application Instance", "QL.ZB.Editor", "QL.ZB.AutoLaunch"}) {
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        contexts.push_back(new LoggedContext(process, name, binding));
        contexts.back()->AddRef();
    }
    // The test's own reference plus one from each of the three contexts.
    EXPECT_EQ(process->RefCount(), 4);
    // Contexts are closed newest first, the reverse of their creation, and the log below expects
    // that order.
    for (auto it = contexts.rbegin(); it != contexts.rend(); ++it)
        ContextChain::CloseContext(*it);
    CloseZBSystemObj(reinterpret_cast<ZBSystem**>(&remote));
    CloseCompNodeObj(reinterpret_cast<CompNode**>(&node));
    // Closing the test's reference does not end the node, because the process below it still holds
    // one.
    EXPECT_TRUE(CompNodeIsValid(ZBCompNodeList().First()));
    CloseZBProcessObj(reinterpret_cast<ZBProcess**>(&process));
    CloseZBSystemObj(reinterpret_cast<ZBSystem**>(&system));
    // The process is logged before its node because its destruction is what gives back the node's
    // last reference; the system goes last, once remote and node are gone.
    EXPECT_EQ(gLog, (std::vector<std::string>{"context QL.ZB.AutoLaunch", "context QL.ZB.Editor",
                                              "context Main Application Instance", "system ZB Remote Panels",
                                              "process Zembrol", "node localhost", "system Default ZBSystem"}));
    EXPECT_EQ(TestTarget::s_destroyed, destroyedBefore + 1);
}

TEST_F(HierarchyTest, AProcessDestroyedWithContextsUnlinksThem) {
    ContextChain chain(NewTarget("RT", "localhost"));
    // Drops the reports of building the chain, so the check below sees only what the deletion
    // writes.
    m_reports.clear();
    ZBProcess* process = chain.process;
    ZBContext* context = chain.context;
    process->AddRef();
    delete process;  // directly, as the destructor's own guard must hold
    // The context outlives its process and must not keep pointing at it.
    EXPECT_EQ(context->GetOwner(), nullptr);
    EXPECT_FALSE(m_reports.contains("No linkage"));
    // The process is already deleted, so the chain must forget it before Close works through the
    // remaining levels.
    chain.process = nullptr;
    chain.Close();
}

}  // namespace ZB_FILE_LOCAL
