/*
 * Runs coroutines in reusable slots. start gives a routine a slot and runs it to its first wait;
 * the awaiters record in the slot what it waits for, and resume_ready later resumes those whose
 * wait is over. A routine that returns or is stopped goes through finish, which frees the slot and
 * raises its generation so that old handles no longer match. Resumed code may call back into the
 * scheduler and make slots_ reallocate, so references to slots must not be kept across a resume.
 */
#include "engine/core/routine.h"

#include <algorithm>

#include "engine/core/component.h"

namespace astral {
namespace {
// Waits compare doubles of summed frame times; this keeps a wait of exactly N frames from slipping by one.
constexpr double kTolerance = 1e-6;
}  // namespace

void WaitSeconds::await_suspend(coro::coroutine_handle<Routine::promise_type> h) {
    h.promise().scheduler->wait_time(h.promise().slot, seconds);
}

void NextFrame::await_suspend(coro::coroutine_handle<Routine::promise_type> h) {
    h.promise().scheduler->wait_frame(h.promise().slot);
}

RoutineScheduler::~RoutineScheduler() {
    for (Slot& slot : slots_) {
        if (slot.handle) slot.handle.destroy();
    }
}

RoutineHandle RoutineScheduler::start(Routine routine, Component& owner) {
    auto handle = routine.release();
    if (!handle) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.handle = handle;
    slot.owner = &owner;
    slot.serial = next_serial_++;
    slot.wait = Wait::none;
    slot.stop_requested = false;
    // The awaiters find their scheduler and slot through the promise, so both must be set before
    // the first resume.
    handle.promise().scheduler = this;
    handle.promise().slot = index;
    owner.routines_.push_back(index);
    ++live_;
    RoutineHandle result{index, slot.generation};
    resume(index);
    // A routine that ended before its first wait has already been through finish, which raised the
    // generation; the caller then gets an empty handle.
    return slots_[index].generation == result.generation ? result : RoutineHandle{};
}

void RoutineScheduler::stop(RoutineHandle h) {
    if (h.is_null() || h.slot >= slots_.size()) return;
    Slot& slot = slots_[h.slot];
    // A mismatch means the handle's routine has ended, even if another now uses the slot.
    if (slot.generation != h.generation || !slot.handle) return;
    if (slot.owner) {
        auto& list = slot.owner->routines_;
        list.erase(std::remove(list.begin(), list.end(), h.slot), list.end());
        slot.owner = nullptr;
    }
    stop_slot(h.slot);
}

void RoutineScheduler::stop_slot(uint32_t index) {
    Slot& slot = slots_[index];
    if (!slot.handle) return;
    slot.owner = nullptr;
    // A coroutine's frame can't be destroyed while its code is executing, so a routine that stops
    // itself is only flagged here and resume finishes it once it suspends.
    if (slot.running) {
        slot.stop_requested = true;
    } else {
        finish(index);
    }
}

void RoutineScheduler::wait_time(uint32_t index, float seconds) {
    Slot& slot = slots_[index];
    slot.wait = Wait::time;
    slot.start = clock_.time;
    // The sum is a double: a wait of 0.5 begun at game time 2.0 ends at 2.5.
    slot.until = clock_.time + seconds;
    slot.wait_frame = clock_.frame;
}

void RoutineScheduler::wait_frame(uint32_t index) {
    Slot& slot = slots_[index];
    slot.wait = Wait::frame;
    slot.wait_frame = clock_.frame;
}

void RoutineScheduler::wait_pending(uint32_t index, std::shared_ptr<PendingStateBase> state) {
    Slot& slot = slots_[index];
    slot.wait = Wait::pending;
    slot.wait_frame = clock_.frame;
    slot.pending = std::move(state);
}

bool RoutineScheduler::is_ready(const Slot& slot) const {
    // A wait begun in frame 10 is first considered in frame 11, whatever its kind.
    if (!slot.handle || slot.running || clock_.frame <= slot.wait_frame) return false;
    switch (slot.wait) {
        case Wait::none: return false;
        // Game time must have moved on, so that even a wait of 0 or less stalls while it stands still.
        case Wait::time: return clock_.time > slot.start && clock_.time + kTolerance >= slot.until;
        case Wait::frame: return true;
        case Wait::pending: return slot.pending && slot.pending->ready();
    }
    return false;
}

void RoutineScheduler::resume_ready() {
    ready_.clear();
    // Slot 0 holds no routine, because a handle with slot 0 counts as empty.
    for (uint32_t i = 1; i < slots_.size(); ++i) {
        if (is_ready(slots_[i])) ready_.push_back(i);
    }
    // Slots are reused, so their index says nothing about age; the serial gives the order of
    // starting.
    std::sort(ready_.begin(), ready_.end(),
              [this](uint32_t a, uint32_t b) { return slots_[a].serial < slots_[b].serial; });
    // Resuming may start or stop routines; remember which generation was ready.
    std::vector<std::pair<uint32_t, uint32_t>> batch;
    batch.reserve(ready_.size());
    for (uint32_t i : ready_) batch.emplace_back(i, slots_[i].generation);
    for (auto [index, generation] : batch) {
        // A routine resumed earlier in the batch may have stopped this one, and its slot may even
        // hold a new routine, so both the generation and the wait are checked again.
        if (slots_[index].generation == generation && is_ready(slots_[index])) resume(index);
    }
}

void RoutineScheduler::resume(uint32_t index) {
    {
        Slot& slot = slots_[index];
        // Cleared before resuming, since the routine's next co_await writes its new wait into this
        // same slot.
        slot.wait = Wait::none;
        slot.pending.reset();
        slot.running = true;
    }
    slots_[index].handle.resume();  // may start routines and grow slots_
    // Looked up afresh, as a reference taken before the resume may dangle.
    Slot& slot = slots_[index];
    slot.running = false;
    if (slot.handle.done() || slot.stop_requested) finish(index);
}

void RoutineScheduler::finish(uint32_t index) {
    Slot& slot = slots_[index];
    // The owner is null when the routine was stopped, as its list has then been dealt with.
    if (slot.owner) {
        auto& list = slot.owner->routines_;
        list.erase(std::remove(list.begin(), list.end(), index), list.end());
    }
    auto handle = slot.handle;
    // The generation has to outlive the reset of the slot, or a handle to the ended routine could
    // match the next one.
    uint32_t next_generation = slot.generation + 1;
    slot = Slot{};
    slot.generation = next_generation;
    free_.push_back(index);
    --live_;
    handle.destroy();  // last: a destructor of the routine's locals may start or stop routines
}

}  // namespace astral
