// Hand-off between threads: work for the main thread waits in a queue that the
// frame loop drains once per frame; slow work runs on a small worker pool and
// posts its result back. Game objects are only ever touched on the main thread.
#pragma once

#include <cstddef>
#include <functional>

namespace eng {

// Queues `task` to run on the main thread at its next drain. Safe from any thread;
// tasks from one thread run in the order that thread posted them.
void postToMain(std::function<void()> task);

// Runs every task queued before the call, on the calling (main) thread, and returns
// how many ran. Tasks posted while draining wait for the next drain, so a task that
// re-posts itself cannot stall a frame. A task that throws is logged; the rest still run.
std::size_t drainMainThreadQueue();

// Runs `work` on a worker thread (the pool starts on first use). A throwing job is
// logged on the main thread. Jobs may run in parallel and finish in any order.
void runOnWorker(std::function<void()> work);

// Blocks until no worker job is queued or running (jobs queued by jobs included).
// The headless runner uses it to make a frame's results independent of thread timing.
void waitForWorkers();

// Finishes every queued job, then joins the workers. A later runOnWorker starts a fresh pool.
// Call from the main thread, never from a worker job.
void shutdownWorkers();

}  // namespace eng
