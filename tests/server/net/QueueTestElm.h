// A queue element for the tests: its op-code, channel and VI reference as
// given, an equivalence rule of its own, and a log of its deletions.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "server/net/ConnWriteQueElm.h"

class DeletionLog {
public:
    void Add(int32_t id) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_ids.push_back(id);
    }
    std::vector<int32_t> Ids() const {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return m_ids;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int32_t> m_ids;
};

class QueueTestElm final : public ConnWriteQueElm {
public:
    QueueTestElm(DeletionLog* log, int32_t id, int32_t key = 0) : m_log(log), m_id(id), m_key(key) {}

    // With a key, equal keys are equivalent (the new one dropped).
    int32_t NeedToCheckDuplicate() override { return m_key != 0; }
    int32_t IsDuplicate(ConnWriteQueElm* newElm, int32_t* replace) override {
        *replace = 0;
        auto* const other = static_cast<QueueTestElm*>(newElm);
        return m_key && other->m_key == m_key;
    }
    void DeleteSelf() override {
        m_log->Add(m_id);
        delete this;
    }
    int32_t ForChannel(int32_t channel) override { return channel == m_key; }
    int32_t CurrentOpCode() override { return m_id; }
    uint32_t VIRef(int32_t) override { return static_cast<uint32_t>(m_key); }

    int32_t Id() const { return m_id; }

private:
    DeletionLog* m_log;
    int32_t m_id;
    int32_t m_key;
};
