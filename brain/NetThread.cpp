/*
 * Runs inverse learning on a worker thread. Each cycle calls LearnInv on every model in a copy of
 * the net list, until the cycle count is reached, a stop or terminate is requested, or a model
 * throws. The pause flag is checked before each model and after each cycle, under one mutex with a
 * condition variable that Start, the destructor and stop requests wake. A failure is stored and
 * then passed to the error handler outside the lock. The worker is launched at most once.
 */
#include "brain/NetThread.h"

#include <exception>

namespace vexa {

TNetThread::~TNetThread() {
    if (worker_.joinable()) {
        // Clearing paused_ as well lets the wait predicate pass, so a paused worker wakes and sees
        // the stop.
        worker_.request_stop();
        {
            std::lock_guard lock(mutex_);
            paused_ = false;
        }
        resumed_.notify_all();
        worker_.join();
    }
}

std::vector<TInverseLearner*> TNetThread::NetList() const {
    std::lock_guard lock(mutex_);
    return fNetList;
}

void TNetThread::SetNetList(std::vector<TInverseLearner*> list) {
    std::lock_guard lock(mutex_);
    fNetList = std::move(list);
}

bool TNetThread::Paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void TNetThread::Start() {
    std::lock_guard lock(mutex_);
    if (paused_) {
        paused_ = false;
        resumed_.notify_all();
        return;
    }
    // Once only: a worker that has ended, even one already waited for, does not run again.
    if (launched_) return;
    launched_ = true;
    worker_ = std::jthread([this](std::stop_token stop) { Execute(stop); });
}

void TNetThread::Pause() {
    std::lock_guard lock(mutex_);
    if (launched_ && !fFinished.load()) paused_ = true;
}

void TNetThread::Terminate() {
    std::lock_guard lock(mutex_);
    terminateRequested_ = true;
}

void TNetThread::WaitFor() {
    if (worker_.joinable()) worker_.join();
}

std::optional<std::string> TNetThread::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void TNetThread::SetOnError(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(mutex_);
    onError_ = std::move(handler);
}

bool TNetThread::WaitWhilePaused(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    // The stop-token overload of wait also returns when a stop is requested, so the result tells
    // whether to go on.
    resumed_.wait(lock, stop, [this] { return !paused_; });
    return !stop.stop_requested();
}

void TNetThread::Execute(std::stop_token stop) {
    fNumCicles.store(0);
    fStarted.store(true);
    std::optional<std::string> failure;
    try {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (terminateRequested_) break;
            }
            if (stop.stop_requested()) break;
            // NetList() copies the list under the lock, so a SetNetList during a cycle takes
            // effect from the next cycle.
            for (TInverseLearner* model : NetList()) {
                if (!WaitWhilePaused(stop)) break;
                model->LearnInv();
            }
            if (stop.stop_requested()) break;
            // Example: with fCiclesCount at 3 the loop ends after the third cycle; a count of 0 or
            // less still runs one cycle.
            const std::int64_t done = fNumCicles.fetch_add(1) + 1;
            if (done >= fCiclesCount.load()) break;
            if (!WaitWhilePaused(stop)) break;
        }
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "Unknown error in the learning thread";
    }
    if (failure) {
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard lock(mutex_);
            error_ = failure;
            handler = onError_;
        }
        // The handler is called without the lock held, so it may call Error() or other members
        // that lock.
        if (handler) {
            try {
                handler(*failure);
            } catch (...) {
                // The report failed too; the error stays readable through Error().
            }
        }
    }
    // Under the lock, so that a Pause racing with the end cannot leave an ended worker paused.
    std::lock_guard lock(mutex_);
    paused_ = false;
    fFinished.store(true);
}

}  // namespace vexa
