/*
 * Counts the serialized calls active on the stack and holds back those that start inside another.
 * A guard raises the shared depth when it is built and lowers it when it goes; in between, its
 * holder asks ShouldQueue and, if told so, hands the call to Queue. The guard that brings the
 * depth back to 0 drains the queue, which also deletes the queued references.
 */
#include "server/vis/dispatch/SerializeVIServerCall.h"

#include "context/app/TargetRefRequests.h"
#include "server/base/AsyncRef.h"
#include "server/base/ZBObjLookups.h"

namespace {

constexpr int32_t kDrainTextSize = 256;
constexpr MgErr kStoppedErr = 43;

// Takes the next queued call off the queue; null when it is empty.
AsyncRef* TakeQueued() {
    auto& queue = SerializeVIServerCall::SerializeVIServerHelper::TheInstance().queue;
    if (queue.empty())
        return nullptr;
    // The entry leaves the queue before it runs, so a drain nested inside its Finish cannot meet
    // it again.
    AsyncRef* const ref = queue.front();
    queue.pop_front();
    return ref;
}

}  // namespace

SerializeVIServerCall::SerializeVIServerHelper& SerializeVIServerCall::SerializeVIServerHelper::TheInstance() {
    static SerializeVIServerHelper helper;
    return helper;
}

SerializeVIServerCall::SerializeVIServerCall(int32_t classId, uint32_t n, ZBObjParamRec const* params) {
    // One serialized property is enough: the loop stops there, and the whole vector then waits as
    // a unit.
    for (uint32_t i = 0; params && i < n && !m_active; ++i) {
        ZBObjParamRec const& p = params[i];
        bool const byList = (p.flags & ZBObjParamRec::kSelectorPath) != 0;
        m_active = PropTestFlags(classId, byList ? 0 : p.sel.selector, byList ? p.sel.list : nullptr, 0,
                                 kZBDescSerialized);
    }
    Enter();
}

SerializeVIServerCall::SerializeVIServerCall(int32_t classId, int32_t selector)
    : m_active(MethTestFlags(classId, selector, 0, kZBDescSerialized)) {
    Enter();
}

void SerializeVIServerCall::Enter() {
    if (m_active)
        ++SerializeVIServerHelper::TheInstance().depth;
}

SerializeVIServerCall::~SerializeVIServerCall() {
    if (!m_active)
        return;
    if (--SerializeVIServerHelper::TheInstance().depth == 0)
        Drain();
}

bool SerializeVIServerCall::ShouldQueue() const {
    // The guard has already counted itself, so a depth of 1 means it is the outermost. With one
    // call inside another, the inner sees 2 and queues; the outer's destructor then reaches 0 and
    // drains.
    return m_active && SerializeVIServerHelper::TheInstance().depth > 1;
}

MgErr SerializeVIServerCall::Queue(AsyncRef* ref) {
    SerializeVIServerHelper::TheInstance().queue.push_back(ref);
    return kAsyncInProgress;
}

// A queued call runs without a guard, so that the depth stays 0: a guarded
// call inside it drains the rest from there, still in queue order.
void SerializeVIServerCall::Drain() {
    while (AsyncRef* const ref = TakeQueued()) {
        unsigned char text[kDrainTextSize] = {};
        ref->FinishOnce(0, text, nullptr);
        delete ref;
    }
}

void SerializeVIServerCall::ReleaseQueued() {
    while (AsyncRef* const ref = TakeQueued()) {
        unsigned char text[kDrainTextSize] = {};
        ref->FinishOnce(kStoppedErr, text, nullptr);
        delete ref;
    }
}
