#include "server/base/BoundedLookup.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// More keys than this at once are not looked up: a service that hangs for
// every peer keeps this many threads at most.
constexpr size_t kMaxRunning = 32;

struct Job {
    bool done = false;
    bool ok = false;
    std::string value;
};

struct Jobs {
    std::mutex mutex;
    std::condition_variable ended;
    std::map<std::string, std::shared_ptr<Job>> running;
};

// Never destroyed: a look-up may still end while the process exits.
Jobs& TheJobs() {
    static Jobs* const jobs = new Jobs;
    return *jobs;
}

void Run(std::string const& key, std::shared_ptr<Job> const& job, std::function<bool(std::string*)> const& look) {
    std::string value;
    bool const ok = look(&value);
    Jobs& jobs = TheJobs();
    std::lock_guard<std::mutex> const lock(jobs.mutex);
    job->done = true;
    job->ok = ok;
    job->value = std::move(value);
    auto const at = jobs.running.find(key);
    if (at != jobs.running.end() && at->second == job)
        jobs.running.erase(at);
    jobs.ended.notify_all();
}

// The running job of the key, started when there is none; null when it
// cannot start.
std::shared_ptr<Job> JobOf(Jobs& jobs, std::string const& key, std::function<bool(std::string*)> const& look) {
    auto const at = jobs.running.find(key);
    if (at != jobs.running.end())
        return at->second;
    if (jobs.running.size() >= kMaxRunning)
        return nullptr;
    auto job = std::make_shared<Job>();
    try {
        std::thread(Run, key, job, look).detach();
    } catch (std::system_error const&) {
        return nullptr;
    }
    jobs.running.emplace(key, job);
    return job;
}

}  // namespace

LookupOutcome LookUpWithin(std::string const& key, std::function<bool(std::string*)> const& look, int32_t waitMs,
                           std::string* value) {
    Jobs& jobs = TheJobs();
    std::unique_lock<std::mutex> lock(jobs.mutex);
    std::shared_ptr<Job> const job = JobOf(jobs, key, look);
    if (!job)
        return LookupOutcome::kLate;
    jobs.ended.wait_for(lock, std::chrono::milliseconds(waitMs > 0 ? waitMs : 0), [&] { return job->done; });
    if (!job->done)
        return LookupOutcome::kLate;
    if (!job->ok)
        return LookupOutcome::kFailed;
    *value = job->value;
    return LookupOutcome::kFound;
}

int32_t RunningLookups() {
    Jobs& jobs = TheJobs();
    std::lock_guard<std::mutex> const lock(jobs.mutex);
    return static_cast<int32_t>(jobs.running.size());
}
