/*
 * Checks the hand-over of work between threads: postToMain queues a task that runs when the main
 * thread calls drainMainThreadQueue, and runOnWorker runs a job on a pool thread. A worker job
 * brings its result back by posting a task, so results appear only after waitForWorkers followed
 * by a drain. Queue and pool are shared by the whole process, and the fixture empties them before
 * each test.
 */
#include "platform/core/log.h"
#include "platform/system/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class MainThreadQueue : public ::testing::Test {
protected:
    // The order matters: a worker job may still post a task, and a drained task may still log an
    // error. Waiting first, draining second and clearing the log last leaves nothing behind.
    void SetUp() override {
        eng::waitForWorkers();
        eng::drainMainThreadQueue();
        eng::log::clearMemory();
    }
};

TEST_F(MainThreadQueue, TasksFromSeveralThreadsRunOnTheDrainingThreadInEachThreadsOrder) {
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 2000;
    struct Ran {
        int producer;
        int index;
        std::thread::id thread;
    };
    std::vector<Ran> ran;  // only touched by the tasks, so only by the draining thread

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([p, &ran] {
            for (int i = 0; i < kPerProducer; ++i) {
                eng::postToMain([p, i, &ran] { ran.push_back({p, i, std::this_thread::get_id()}); });
            }
        });
    }
    // Drain while the producers are still posting, as the frame loop would.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The deadline turns a lost task into a failed size check instead of an endless loop. Reading
    // ran without a lock is fine because the tasks that fill it run on this same thread.
    while (ran.size() < static_cast<std::size_t>(kProducers * kPerProducer) &&
           std::chrono::steady_clock::now() < deadline) {
        eng::drainMainThreadQueue();
    }
    for (std::thread& t : producers) t.join();
    eng::drainMainThreadQueue();

    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kProducers * kPerProducer));
    // The index expected next from each producer. Tasks of different producers may interleave
    // freely; only the order within one producer is checked.
    std::vector<int> next(kProducers, 0);
    for (const Ran& r : ran) {
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        ASSERT_EQ(r.index, next[r.producer]) << "producer " << r.producer << " out of order";
        ++next[r.producer];
    }
}

// A drain runs just the tasks that were queued when it began and returns their number. A task that
// keeps posting itself therefore cannot hold up a frame forever.
TEST_F(MainThreadQueue, PostingDoesNotRunAndATaskPostedWhileDrainingWaitsForTheNextDrain) {
    std::vector<std::string> ran;
    eng::postToMain([&] {
        ran.push_back("first");
        eng::postToMain([&] { ran.push_back("posted by first"); });
    });
    EXPECT_TRUE(ran.empty());

    EXPECT_EQ(eng::drainMainThreadQueue(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));

    EXPECT_EQ(eng::drainMainThreadQueue(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "posted by first"}));
    EXPECT_EQ(eng::drainMainThreadQueue(), 0u);
}

TEST_F(MainThreadQueue, AThrowingTaskIsLoggedAndTheRestOfTheBatchStillRuns) {
    std::vector<int> ran;
    eng::postToMain([&] { ran.push_back(1); });
    eng::postToMain([] { throw std::runtime_error("scene object gone"); });
    eng::postToMain([&] { ran.push_back(3); });

    // The throwing task counts among the three that were run.
    EXPECT_EQ(eng::drainMainThreadQueue(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error, "scene object gone"), 1);
}

TEST_F(MainThreadQueue, WorkerJobsRunOffTheMainThreadAndTheirResultsComeBackOnDrain) {
    constexpr int kJobs = 40;
    const std::thread::id mainId = std::this_thread::get_id();
    // Atomic because the jobs increment it from several threads, whereas results is touched only
    // by tasks on the main thread and needs no lock.
    std::atomic<int> onMain{0};
    std::vector<int> results;
    for (int i = 0; i < kJobs; ++i) {
        eng::runOnWorker([i, mainId, &onMain, &results] {
            if (std::this_thread::get_id() == mainId) ++onMain;
            const int value = i * i;
            eng::postToMain([i, value, &results] {
                // Jobs may finish in any order, so the list grows to fit whichever index arrives.
                // If job 5 comes first, the size becomes 6 and the five places before it hold -1.
                results.resize(std::max<std::size_t>(results.size(), i + 1), -1);
                results[i] = value;
            });
        });
    }
    eng::waitForWorkers();
    EXPECT_TRUE(results.empty()) << "results must wait for the drain";
    eng::drainMainThreadQueue();

    EXPECT_EQ(onMain.load(), 0);
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kJobs));
    for (int i = 0; i < kJobs; ++i) EXPECT_EQ(results[i], i * i);
}

TEST_F(MainThreadQueue, AThrowingWorkerJobIsLoggedOnTheMainThreadAndTheWorkersGoOn) {
    eng::runOnWorker([] { throw std::runtime_error("dependency probe crashed"); });
    eng::waitForWorkers();
    // The worker's exception is passed on as a main thread task, so the error shows up only after
    // the drain below.
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error), 0) << "the log is written on the main thread only";
    eng::drainMainThreadQueue();
    EXPECT_EQ(eng::log::count(eng::LogLevel::Error, "dependency probe crashed"), 1);

    std::atomic<bool> ran{false};
    eng::runOnWorker([&] { ran = true; });
    eng::waitForWorkers();
    EXPECT_TRUE(ran.load());
}

// Each of the 20 jobs adds one to the count and queues another that does the same, which makes 40
// by the time shutdownWorkers returns. The job after it brings the count to 41.
TEST_F(MainThreadQueue, ShutdownFinishesQueuedJobsAndALaterJobStartsAFreshPool) {
    std::atomic<int> done{0};
    for (int i = 0; i < 20; ++i) {
        eng::runOnWorker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // A job that queues another during shutdown: it must not be lost either.
            eng::runOnWorker([&] { ++done; });
            ++done;
        });
    }
    eng::shutdownWorkers();
    EXPECT_EQ(done.load(), 40);

    eng::runOnWorker([&] { ++done; });
    eng::waitForWorkers();
    EXPECT_EQ(done.load(), 41);
}

}  // namespace
