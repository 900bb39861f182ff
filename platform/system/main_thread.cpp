#include "platform/system/main_thread.h"

#include "platform/core/log.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {
namespace {

struct MainQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
};

// Never destroyed: a worker finishing during exit may still post to it.
MainQueue& mainQueue() {
    static MainQueue* q = new MainQueue;
    return *q;
}

// Two threads: enough that a long synthesis does not hold up a short check, few
// enough to stay out of the renderer's way.
constexpr int kWorkerCount = 2;

class WorkerPool {
public:
    ~WorkerPool() { shutdown(); }

    void submit(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            // While shutting down, the old workers still drain the queue before they exit.
            if (threads_.empty() && !stopping_) start();
            jobs_.push_back(std::move(work));
        }
        wake_.notify_one();
    }

    void waitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
    }

    void shutdown() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            threads.swap(threads_);
        }
        wake_.notify_all();
        for (std::thread& t : threads) t.join();
        std::lock_guard lock(mutex_);
        stopping_ = false;
        // A job handed in from another thread after the last worker left must not be lost.
        if (!jobs_.empty()) start();
    }

private:
    // Called with mutex_ held.
    void start() {
        for (int i = 0; i < kWorkerCount; ++i) threads_.emplace_back([this] { loop(); });
    }

    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to finish
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            ++running_;
            lock.unlock();
            runGuarded(job);
            job = nullptr;  // release captures outside the lock's critical section
            lock.lock();
            --running_;
            if (jobs_.empty() && running_ == 0) idle_.notify_all();
        }
    }

    static void runGuarded(std::function<void()>& job) {
        // The log is main-thread only, so a failure is reported through the main queue.
        try {
            job();
        } catch (const std::exception& e) {
            postToMain([msg = std::string(e.what())] { log::error("Worker job failed: " + msg); });
        } catch (...) {
            postToMain([] { log::error("Worker job failed with an unknown exception"); });
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    int running_ = 0;
    bool stopping_ = false;
};

WorkerPool& pool() {
    static WorkerPool p;
    return p;
}

}  // namespace

void postToMain(std::function<void()> task) {
    if (!task) return;
    MainQueue& q = mainQueue();
    std::lock_guard lock(q.mutex);
    q.tasks.push_back(std::move(task));
}

std::size_t drainMainThreadQueue() {
    MainQueue& q = mainQueue();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.tasks);
    }
    for (std::function<void()>& task : batch) {
        try {
            task();
        } catch (const std::exception& e) {
            log::error(std::string("Main-thread task failed: ") + e.what());
        } catch (...) {
            log::error("Main-thread task failed with an unknown exception");
        }
    }
    return batch.size();
}

void runOnWorker(std::function<void()> work) {
    if (!work) return;
    pool().submit(std::move(work));
}

void waitForWorkers() { pool().waitIdle(); }

void shutdownWorkers() { pool().shutdown(); }

}  // namespace eng
