// A link graph of its own for each test, link objects and references of
// test kinds, and application contexts to put them in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "context/app/ZBHierarchy.h"
#include "context/target/ZBTarget.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/base/LoadState.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/savable/SavableLinkObj.h"
#include "support/HookSlotsRestored.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"

// A Pascal string of the text.
inline std::vector<unsigned char> PStrOf(std::string const& text) {
    std::vector<unsigned char> p(text.size() + 1);
    p[0] = static_cast<unsigned char>(text.size());
    std::copy(text.begin(), text.end(), p.begin() + 1);
    return p;
}

inline LinkIdentity Ident(std::string const& name, ZBContext* context, Path_t** path = nullptr) {
    return LinkIdentity(PStrOf(name).data(), context, path, LinkIdentity::kArchiveUnknown);
}

// A link object of a kind (VI 'BSVI', data space 'VIDS' ...) answering its
// own type code, as the concrete classes do.
class TestLinkObj : public LinkObj {
public:
    TestLinkObj(LinkIdentity const& id, uint32_t kind, uint32_t type) : LinkObj(id), m_kind(kind), m_type(type) {}
    TestLinkObj(LinkIdentity const& id, uint32_t kind) : TestLinkObj(id, kind, kind) {}

    bool InheritsFrom(uint32_t code) const override { return code == m_type || LinkObjKindAccepts(m_kind, code); }
    uint32_t GetType() const override { return m_type; }

    // Completes it with no load state.
    TestLinkObj* Completed() {
        EXPECT_EQ(CompleteCreation(this, nullptr), mgNoErr);
        return this;
    }

private:
    uint32_t m_kind;
    uint32_t m_type;
};

// The library kind, which can be downloaded.
class TestLibrary : public DownLoadableLinkObj {
public:
    explicit TestLibrary(LinkIdentity const& id) : DownLoadableLinkObj(id) {}

    bool InheritsFrom(uint32_t code) const override { return LinkObjKindAccepts(kLinkObjLibrary, code); }
    uint32_t GetType() const override { return kLinkObjLibrary; }
};

inline constexpr uint32_t kTestRefType = FourCharCode("TREF");

// A reference that keeps its refee and counts the change notices.
class TestLinkRef : public LinkRef {
public:
    TestLinkRef(LinkIdentity const& refee, LinkObj* refer) : LinkRef(refee, refer) {}

    uint32_t GetType() const override { return kTestRefType; }
    LinkObj* GetRefer() const override { return Refer(); }
    LinkObj* GetRefee() const override { return m_refee; }
    LinkRefSaveInfo* CreateSaveInfo(MgErr*, uint32_t) const override { return nullptr; }
    MgErr RefeeChanged() override {
        ++changes;
        return changeResult;
    }
    MgErr LoadRefeeInternal(LoadState* ls) override {
        ++loads;
        flagsSeen = ls ? ls->Flags() : 0;
        return loadResult;
    }
    MgErr PatchCore(LinkObj* refee) override {
        m_refee = refee;
        return LinkRef::PatchCore(refee);
    }
    bool ConsentsToPurgeRefee() const override { return consents; }

    int changes = 0;
    MgErr changeResult = mgNoErr;
    MgErr loadResult = mgNoErr;
    int loads = 0;
    uint32_t flagsSeen = 0;  // the load state's flags during the last load
    bool consents = false;

private:
    LinkObj* m_refee = nullptr;
};

// A reference from refer to refee's identity, completed (and so resolved).
// A test reference of a given type code, inheriting from it.
class TypedTestLinkRef : public TestLinkRef {
public:
    TypedTestLinkRef(LinkIdentity const& refee, LinkObj* refer, uint32_t type)
        : TestLinkRef(refee, refer), m_type(type) {}
    uint32_t GetType() const override { return m_type; }
    bool InheritsFrom(uint32_t code) const override { return code == m_type || LinkRef::InheritsFrom(code); }

private:
    uint32_t m_type;
};

inline TestLinkRef* Link(LinkObj* refer, LinkObj* refee) {
    auto* ref = new TestLinkRef(refee->Identity(), refer);
    EXPECT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    return ref;
}

// An application context of the name, released with the object.
class TestContext {
public:
    explicit TestContext(std::string const& name, uint32_t conceptionFlags = 0) {
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        m_context = new ZBContext(nullptr, PStrOf(name).data(), binding, conceptionFlags, 0, nullptr);
        m_context->AddRef();
    }
    // Contexts go inside a close operation, whose end uninitialises them.
    ~TestContext() {
        LinkObj::StartCloseOp(1, 0, 0);
        m_context->ReleaseRef();
        LinkObj::FinishCloseOp(0);
    }
    TestContext(TestContext const&) = delete;
    TestContext& operator=(TestContext const&) = delete;

    ZBContext* get() const { return m_context; }
    operator ZBContext*() const { return m_context; }

private:
    ZBContext* m_context;
};

// A target that ignores unresolved library references.
class IgnoringUnresolvedTarget final : public ZBTarget {
public:
    IgnoringUnresolvedTarget() : ZBTarget(nullptr, PStrOf("localhost").data(), nullptr, nullptr, nullptr) {}
    int32_t GetTargetKind() const override { return 1; }
    TargetExecBehavior* IExecSubSystem(ZBContext*, int32_t, ZBContextBinding*) override { return nullptr; }
    int32_t CanTargetAppBeCalledFromProxyVI(ZBContext*) override { return 0; }
    int32_t IgnoreUnresolvedDLLRef(ZBContext*) override { return 1; }
};

// An application context of a process on a machine node of its own target
// (system, node and process released with the object).
class TargetedContext {
public:
    explicit TargetedContext(ZBTarget* target) {
        m_system = new ZBSystem(nullptr, PStrOf("Targeted ZBSystem").data(), nullptr);
        m_system->AddRef();
        ZBTargetHolder holder(target, ReleaseZBTarget);
        m_node = new CompNode(m_system, PStrOf("localhost").data(), holder, nullptr);
        m_node->AddRef();
        m_process = new ZBProcess(m_node, PStrOf("Zembrol").data(), nullptr);
        m_process->AddRef();
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        m_context = new ZBContext(m_process, PStrOf("targeted").data(), binding, nullptr);
        m_context->AddRef();
    }
    ~TargetedContext() {
        LinkObj::StartCloseOp(1, 0, 0);
        m_context->ReleaseRef();
        LinkObj::FinishCloseOp(0);
        ZBContext::ProcessDelayedUnInits();
        CloseCompNodeObj(&m_node);
        CloseZBProcessObj(&m_process);
        CloseZBSystemObj(&m_system);
    }
    TargetedContext(TargetedContext const&) = delete;
    TargetedContext& operator=(TargetedContext const&) = delete;

    operator ZBContext*() const { return m_context; }

private:
    ZBSystem* m_system;
    CompNode* m_node;
    ZBProcess* m_process;
    ZBContext* m_context;
};

// Every registered link object of the graph, bucket by bucket.
inline std::vector<LinkObj*> AllLinkObjs() {
    std::vector<LinkObj*> all;
    for (int32_t b = 0; b < kLinkBucketCount; ++b)
        for (LinkObj* obj : gBuckets[b].objects)
            all.push_back(obj);
    return all;
}

// A fresh hash table for the test on the start-up thread and two contexts;
// the objects left at the end are removed, completed or not, before the
// contexts go.
class LinkGraphTest : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        // The contexts learn of the close operation through the linker's services.
        InstallLinkerServices();
        ASSERT_EQ(gBuckets, nullptr);
        ASSERT_TRUE(CreateLinkBuckets());
        m_a = std::make_unique<TestContext>("alpha");
        m_b = std::make_unique<TestContext>("beta");
    }
    void TearDown() override {
        for (LinkObj* obj : AllLinkObjs()) {
            obj->ClearDynFlags(kLinkObjIncomplete);
            obj->RemoveNoRecurse();
        }
        DestroyLinkBuckets();
    }

    // Made on the fly, removed by TearDown.
    TestLinkObj* Make(std::string const& name, ZBContext* context, uint32_t kind, Path_t** path = nullptr) {
        return (new TestLinkObj(Ident(name, context, path), kind))->Completed();
    }
    ZBContext* A() const { return m_a->get(); }
    ZBContext* B() const { return m_b->get(); }

private:
    std::unique_ptr<TestContext> m_a;
    std::unique_ptr<TestContext> m_b;
};
