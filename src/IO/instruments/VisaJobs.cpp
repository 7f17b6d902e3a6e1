/*
 * Keeps transfer buffers in one locked map keyed by session and job id. A job is made before its
 * transfer starts, kept once the library has given it an id, and taken back by that id. Ownership
 * moves with the unique_ptr, so a job still in the map is freed by Drop or by a new job under the
 * same key.
 */
#include "IO/instruments/VisaJobs.h"

#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace {

using JobKey = std::pair<ViSession, ViJobId>;

class VisaJobMgr {
public:
    static VisaJobMgr& Get() {
        // Never deleted, so it still works for calls made during static destruction.
        static VisaJobMgr* const s_mgr = new VisaJobMgr;
        return *s_mgr;
    }
    void Keep(std::unique_ptr<VisaJob> job) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        JobKey const key{job->session, job->id};
        m_jobs[key] = std::move(job);
    }
    std::unique_ptr<VisaJob> Take(JobKey key) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        auto const it = m_jobs.find(key);
        if (it == m_jobs.end())
            return nullptr;
        std::unique_ptr<VisaJob> job = std::move(it->second);
        m_jobs.erase(it);
        return job;
    }
    void Drop(ViSession session) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        // erase returns the next iterator; the erased one must not be advanced.
        for (auto it = m_jobs.begin(); it != m_jobs.end();)
            it = session == 0 || it->first.first == session ? m_jobs.erase(it) : std::next(it);
    }

private:
    std::mutex m_mutex;
    std::map<JobKey, std::unique_ptr<VisaJob>> m_jobs;
};

}  // namespace

std::unique_ptr<VisaJob> VMakeJob(ViSession session, uint32_t size) {
    std::unique_ptr<VisaJob> job(new (std::nothrow) VisaJob);
    if (!job)
        return nullptr;
    // A size of 0 still gets one byte, while job->size stays 0.
    job->data.reset(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!job->data)
        return nullptr;
    job->session = session;
    job->size = size;
    return job;
}

void VKeepJob(std::unique_ptr<VisaJob> job, ViJobId id) {
    job->id = id;
    VisaJobMgr::Get().Keep(std::move(job));
}

std::unique_ptr<VisaJob> VTakeJob(ViSession session, ViJobId id) {
    return VisaJobMgr::Get().Take({session, id});
}

void VDropJobs(ViSession session) {
    VisaJobMgr::Get().Drop(session);
}
