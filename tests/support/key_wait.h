// Waits on the key queue that cannot hang a test. A key_wait_watch stands
// beside the test's threads: each wait on the queue is framed by begin and
// end, and one that lasts past its deadline is written down (what it waited
// for) and ended by stopping the queue, which returns -1 from every read
// and ends every wait for a push. Should even the stop not wake the wait
// (its wake-up lost too), a key is pushed; should that fail as well, the
// test program ends at once with one line saying what was waited for,
// instead of hanging until ctest gives up on it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "display/backends/shared/key_queue.h"
#include "test_support.h"

class key_wait_watch {
  public:
    explicit key_wait_watch(key_queue& queue, std::chrono::milliseconds limit = wait_limit)
        : queue_(queue), limit_(limit), watcher_([this] { watch(); }) {}

    ~key_wait_watch() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            quitting_ = true;
        }
        signal_.notify_all();
        watcher_.join();
    }

    key_wait_watch(const key_wait_watch&) = delete;
    key_wait_watch& operator=(const key_wait_watch&) = delete;

    // A wait for `what` (number `number` of its kind, or -1) begins. One
    // wait at a time; `what` is a literal.
    void begin(const char* what, long number = -1) {
        std::lock_guard<std::mutex> guard(lock_);
        what_ = what;
        number_ = number;
        began_ = std::chrono::steady_clock::now();
        waiting_ = true;
    }
    void end() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            waiting_ = false;
        }
        signal_.notify_all();
    }

    // The waits that passed their deadline, one line each; empty when none.
    std::string overdue() const {
        std::lock_guard<std::mutex> guard(lock_);
        return overdue_;
    }

  private:
    std::string described() const {
        return std::string(what_) + (number_ >= 0 ? " " + std::to_string(number_) : "");
    }

    // Whether the wait still stands after `pause`; false when quitting.
    bool still_waiting_after(std::unique_lock<std::mutex>& guard, std::chrono::milliseconds pause) {
        signal_.wait_for(guard, pause, [this] { return quitting_ || !waiting_; });
        return waiting_ && !quitting_;
    }

    void watch() {
        using namespace std::chrono_literals;
        std::unique_lock<std::mutex> guard(lock_);
        while (!quitting_) {
            signal_.wait_for(guard, 20ms, [this] { return quitting_; });
            if (quitting_ || !waiting_ || std::chrono::steady_clock::now() - began_ < limit_)
                continue;
            const std::string what = described();
            overdue_ += "no end within " + std::to_string(limit_.count()) + " ms of the wait for " +
                        what + "\n";
            guard.unlock();
            stop_key_queue(queue_);
            guard.lock();
            if (!still_waiting_after(guard, 10s))
                continue;
            const uint8_t key = 0;
            guard.unlock();
            push_key(queue_, &key, 1);
            guard.lock();
            if (!still_waiting_after(guard, 10s))
                continue;
            std::fprintf(stderr,
                         "the wait for %s ended neither by the stop of the queue nor by a key: "
                         "its wake-up is lost\n",
                         what.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
    }

    key_queue& queue_;
    const std::chrono::milliseconds limit_;
    mutable std::mutex lock_;
    std::condition_variable signal_;
    bool quitting_ = false;
    bool waiting_ = false;
    const char* what_ = "";
    long number_ = -1;
    std::chrono::steady_clock::time_point began_;
    std::string overdue_;
    std::thread watcher_;  // last: starts once the rest is set
};

// A read of the next key byte under the watch; -1 once the queue is
// stopped, by the test or by the watch at the deadline.
inline int watched_key_byte(key_wait_watch& watch, key_queue& queue, const char* what,
                            long number = -1, key_reader reader = key_reader::key) {
    watch.begin(what, number);
    const int byte = wait_key_byte(queue, reader);
    watch.end();
    return byte;
}
