#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the world.
//
//   Routine blink(Component& self) { ...; co_await wait_seconds(0.05f); ...; }
//   self.start_routine(blink(self));
//
// A routine runs at once up to its first wait. wait_seconds(t) resumes at the first frame whose game time is at
// least the start of the wait plus t, never in the frame in which the wait began (even for t <= 0), and stalls
// while the time scale is 0. next_frame() resumes in the next frame whatever the time scale. Awaiting a
// Pending<T> resumes at step 4 of the first frame after the result arrived. A routine ends when it returns, when
// it is stopped, or when its component's object is removed or deactivated; ending destroys its frame.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/coroutine.h"

namespace astral {

class RoutineScheduler;
class Component;

struct RoutineHandle {
    uint32_t slot = 0;  ///< 0 is empty
    uint32_t generation = 0;
    bool is_null() const { return slot == 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)}; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        RoutineScheduler* scheduler = nullptr;
        uint32_t slot = 0;
    };

    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    coro::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(coro::coroutine_handle<promise_type> h) : handle_(h) {}
    coro::coroutine_handle<promise_type> handle_;
};

/// Shared state of a result that arrives later (an HTTP reply, an ad event).
class PendingStateBase {
public:
    bool ready() const { return ready_; }

protected:
    bool ready_ = false;
};

template <class T>
class PendingState : public PendingStateBase {
public:
    void resolve(T value) {
        value_ = std::move(value);
        ready_ = true;
    }
    const T& value() const { return *value_; }

private:
    std::optional<T> value_;
};

/// The consumer's side of a later result; co_await it in a routine.
template <class T>
class Pending {
public:
    Pending() : state_(std::make_shared<PendingState<T>>()) {}
    bool ready() const { return state_->ready(); }
    const T& value() const { return state_->value(); }
    /// The producer's side: delivers the result (on the main thread, between frames).
    void resolve(T value) const { state_->resolve(std::move(value)); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h);
    T await_resume() const { return state_->value(); }

private:
    std::shared_ptr<PendingState<T>> state_;
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

/// Resumes once `seconds` of game time have passed, at the earliest in the next frame.
inline WaitSeconds wait_seconds(float seconds) { return {seconds}; }
/// Resumes in the next frame.
inline NextFrame next_frame() { return {}; }

/// Runs the routines of one world.
class RoutineScheduler {
public:
    struct Clock {
        double time = 0;       ///< game time of the current frame or step
        uint64_t frame = 0;    ///< index of the current frame
    };

    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle start(Routine routine, Component& owner);
    void stop(RoutineHandle handle);
    /// Ends the routine in `slot` (its owner has already forgotten it). A running routine ends at its next wait.
    void stop_slot(uint32_t slot);
    /// Step 4 of the frame: resumes every routine whose wait has ended, in the order they were started.
    void resume_ready();
    size_t live_count() const { return live_; }

    // Called by the awaiters.
    void wait_time(uint32_t slot, float seconds);
    void wait_frame(uint32_t slot);
    void wait_pending(uint32_t slot, std::shared_ptr<PendingStateBase> state);

private:
    enum class Wait { none, time, frame, pending };
    struct Slot {
        coro::coroutine_handle<Routine::promise_type> handle;
        Component* owner = nullptr;
        uint32_t generation = 1;
        uint64_t serial = 0;
        Wait wait = Wait::none;
        double start = 0;  ///< game time at which a time wait began
        double until = 0;
        uint64_t wait_frame = 0;
        std::shared_ptr<PendingStateBase> pending;
        bool running = false;
        bool stop_requested = false;
    };

    bool is_ready(const Slot& slot) const;
    void resume(uint32_t slot);
    void finish(uint32_t slot);

    const Clock& clock_;
    std::vector<Slot> slots_{1};
    std::vector<uint32_t> free_;
    std::vector<uint32_t> ready_;
    uint64_t next_serial_ = 0;
    size_t live_ = 0;
};

template <class T>
void Pending<T>::await_suspend(coro::coroutine_handle<Routine::promise_type> h) {
    h.promise().scheduler->wait_pending(h.promise().slot, state_);
}

}  // namespace astral
