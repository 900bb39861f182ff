// Timed routines: C++20 coroutines owned by a component. A routine reads as
// its steps, with waits between them:
//
//   eng::Routine Loader::run() {
//       co_await eng::WaitSeconds{2.f};      // game time (frozen at time scale 0)
//       co_await eng::WaitRealSeconds{1.f};  // real time
//       co_await eng::NextFrame{};
//       co_await eng::EndOfFrame{};
//       co_await eng::WaitUntilDone{op};     // an asynchronous operation
//       co_await other();                    // a nested routine, run to its end
//   }
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
// A libc++ that has only the Coroutines TS header (Emscripten's): the standard names, which clang 14 treats alike.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstdint>
#include <functional>
#include <memory>

namespace eng {

struct RoutineRecord;

// Identifies a started routine; reads as stopped once it ended.
struct RoutineHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool running() const;
    explicit operator bool() const { return running(); }
};

// Anything with an isDone() that a routine can wait for (scene loads, packed files).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    virtual float progress() const { return isDone() ? 1.f : 0.f; }
};

class Routine {
public:
    struct promise_type {
        RoutineRecord* record = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(h_); }
    // Hands the coroutine over to the scheduler.
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

    // Awaiting a routine runs it as a nested step of the caller.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle h_{};
};

// Waits for seconds of scaled game time.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits for seconds of real time, unaffected by the time scale.
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the next frame, after the per-frame updates.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after rendering.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes once the operation reports done (checked once per frame).
// The awaiters that own resources have constructors on purpose: GCC 12
// destroys an aggregate temporary inside co_await twice.
struct WaitUntilDone {
    explicit WaitUntilDone(std::shared_ptr<AsyncOperation> o) : op(std::move(o)) {}
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return !op || op->isDone(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes once the condition holds (checked once per frame).
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace eng
