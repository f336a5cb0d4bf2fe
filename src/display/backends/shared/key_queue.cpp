/*
 * Hands keys from one thread to another through a ring of fixed size. A push fills the slot after
 * the newest key, and wait_key_byte takes bytes from the oldest, removing it with its last byte.
 * What the waits test is changed under the lock and followed by a notification, so that no change
 * slips in between a test and the sleep. The atomics let the counts and the stop be seen without
 * the lock.
 */
#include "display/backends/shared/key_queue.h"

bool push_key(key_queue& queue, const uint8_t* bytes, int count, int line_byte) {
    if (count < 1 || count > 2)
        return false;
    // A two-byte key gives the line input the same two bytes, whatever line_byte says.
    if (count == 2 || line_byte == -1)
        return push_key_read_two_ways(queue, bytes, count, bytes, count);
    const uint8_t line = static_cast<uint8_t>(line_byte);
    // For not_for_line the cast byte means nothing, but the count of 0 keeps it from being read.
    return push_key_read_two_ways(queue, bytes, count, &line, line_byte == not_for_line ? 0 : 1);
}

bool push_key_read_two_ways(key_queue& queue, const uint8_t* bytes, int count,
                            const uint8_t* line_bytes, int line_count) {
    if (count < 1 || count > 2 || line_count < 0 || line_count > 2)
        return false;
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        if (queue.count == key_queue_capacity)
            return false;
        // The first free slot, wrapping at the end: with first 13 and count 4 it is 17 % 15 = 2.
        queued_key& key = queue.keys[(queue.first + queue.count) % key_queue_capacity];
        key.bytes[0] = bytes[0];
        // The caller's second byte is read only when count is 2, so a single byte may be passed by
        // its address.
        key.bytes[1] = count == 2 ? bytes[1] : 0;
        key.count = count;
        key.line_count = line_count;
        for (int i = 0; i < 2; ++i)
            key.line_bytes[i] = i < line_count ? line_bytes[i] : 0;
        ++queue.count;
        // A load and a store are enough, as pushes is written only under the lock.
        queue.pushes.store(queue.pushes.load(std::memory_order_relaxed) + 1,
                           std::memory_order_release);
        queue.keys_held.store(queue.count, std::memory_order_release);
    }
    queue.changed.notify_one();
    return true;
}

bool key_byte_waiting(const key_queue& queue) {
    // A two-byte key is held until its second byte is read, so this stays true between the two.
    return queue.keys_held.load(std::memory_order_acquire) > 0;
}

namespace {

// The lock must be held and a key be there. first_read goes back to 0 so that the next key starts
// at its first byte.
void remove_first(key_queue& queue) {
    queue.first = (queue.first + 1) % key_queue_capacity;
    queue.first_read = 0;
    --queue.count;
    queue.keys_held.store(queue.count, std::memory_order_release);
}

}  // namespace

int wait_key_byte(key_queue& queue, key_reader reader) {
    std::unique_lock<std::mutex> guard(queue.lock);
    auto ready = [&] { return queue.count > 0 || queue.stopped.load(std::memory_order_relaxed); };
    for (;;) {
        if (!ready()) {
            // The lock is held from the count to the wait, which gives it up.
            queue.readers_waiting.fetch_add(1, std::memory_order_release);
            queue.changed.wait(guard, ready);
            queue.readers_waiting.fetch_sub(1, std::memory_order_relaxed);
        }
        // Tested before the keys, so a stop wins over keys still held.
        if (queue.stopped.load(std::memory_order_relaxed))
            return -1;
        if (reader == key_reader::key || queue.keys[queue.first].line_count > 0)
            break;
        // The line input drops a key that has nothing for it, then looks again and may sleep
        // again.
        remove_first(queue);
    }
    queued_key& key = queue.keys[queue.first];
    const bool line = reader == key_reader::line;
    // One byte a call: a two-byte key gives 0 first and its code on the next call.
    const int byte = line ? key.line_bytes[queue.first_read] : key.bytes[queue.first_read];
    ++queue.first_read;
    if (queue.first_read == (line ? key.line_count : key.count))
        remove_first(queue);
    return byte;
}

int key_readers_waiting(const key_queue& queue) {
    return queue.readers_waiting.load(std::memory_order_acquire);
}

uint32_t key_pushes(const key_queue& queue) {
    return queue.pushes.load(std::memory_order_acquire);
}

// Take the count from key_pushes before looking for keys: a push in between makes the counts
// differ, and the wait ends at once.
bool wait_for_push(key_queue& queue, uint32_t pushes,
                   std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> guard(queue.lock);
    return queue.changed.wait_until(guard, deadline, [&] {
        return queue.pushes.load(std::memory_order_relaxed) != pushes ||
               queue.stopped.load(std::memory_order_relaxed);
    });
}

bool wait_while_set(key_queue& queue, const std::atomic<bool>& flag, uint32_t pushes,
                    std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> guard(queue.lock);
    // The lock is held from the count to the wait, which gives it up.
    queue.halts_waiting.fetch_add(1, std::memory_order_release);
    queue.changed.wait_until(guard, deadline, [&] {
        return !flag.load(std::memory_order_relaxed) ||
               queue.pushes.load(std::memory_order_relaxed) != pushes ||
               queue.stopped.load(std::memory_order_relaxed);
    });
    queue.halts_waiting.fetch_sub(1, std::memory_order_relaxed);
    // The flag alone decides: a key, the stop or the deadline gives false if it is still set.
    return !flag.load(std::memory_order_acquire);
}

int key_halts_waiting(const key_queue& queue) {
    return queue.halts_waiting.load(std::memory_order_acquire);
}

void clear_and_wake(key_queue& queue, std::atomic<bool>& flag) {
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        // Cleared under the lock, or a wait that had just seen the flag set could fall asleep
        // after the notification and miss it.
        flag.store(false, std::memory_order_release);
    }
    queue.changed.notify_all();
}

void stop_key_queue(key_queue& queue) {
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        // Nothing here clears it again, so later waits find it set and return without sleeping.
        queue.stopped.store(true, std::memory_order_release);
    }
    queue.changed.notify_all();
}

bool key_queue_stopped(const key_queue& queue) {
    return queue.stopped.load(std::memory_order_acquire);
}
