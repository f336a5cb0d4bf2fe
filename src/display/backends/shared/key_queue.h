// The keyboard buffer between the window's thread (which pushes keys) and
// the game's thread (which polls and reads them). Like the PC's buffer it
// holds 15 keys and drops what comes while it is full; a key without a
// character is one key of two bytes, 0 and its extended code.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

constexpr int key_queue_capacity = 15;

struct queued_key {
    uint8_t bytes[2] = {0, 0};
    int count = 0;
    // The key as the line input reads it (a typed letter in another case, a
    // key the player bound as the PC's keyboard gives it), of one or two
    // bytes; none: the line input passes over it.
    uint8_t line_bytes[2] = {0, 0};
    int line_count = 0;
};

// Who reads: the game's key reads, or the line input, which may see a
// typed letter in another case (see key_map.h).
enum class key_reader { key, line };

struct key_queue {
    std::mutex lock;
    std::condition_variable changed;
    std::array<queued_key, key_queue_capacity> keys{};
    int first = 0;       // oldest key
    int count = 0;       // keys held
    int first_read = 0;  // bytes of the oldest key already read
    // Mirrors count for the game's hot polling loop, which takes no lock.
    std::atomic<int> keys_held{0};
    std::atomic<uint32_t> pushes{0};  // keys taken in since the start
    std::atomic<bool> stopped{false};
    // Reads asleep for want of a key; counted under the lock.
    std::atomic<int> readers_waiting{0};
    // Waits in wait_while_set; counted under the lock.
    std::atomic<int> halts_waiting{0};
};

// Adds a key of one or two bytes; false (the key dropped) when full. A
// one-byte key may give the line input another byte (line_byte, 0..255),
// or none (not_for_line: the gamepad, which the name entry does not take);
// by default the same.
constexpr int not_for_line = -2;
bool push_key(key_queue& queue, const uint8_t* bytes, int count, int line_byte = -1);
// Adds a key that the line input reads as other bytes (line_count 1 or 2;
// 0 for none); false when full.
bool push_key_read_two_ways(key_queue& queue, const uint8_t* bytes, int count,
                            const uint8_t* line_bytes, int line_count);
// True when a byte can be read now. One atomic load: no lock, no wait.
bool key_byte_waiting(const key_queue& queue);
// The next byte, waiting without spinning until there is one; -1 once the
// queue is stopped (the program is ending), even if keys are left.
int wait_key_byte(key_queue& queue, key_reader reader = key_reader::key);
// For tests: how many reads are asleep in wait_key_byte now. Once it is
// seen above zero, such a read is inside its wait: a push or a stop must
// wake it.
int key_readers_waiting(const key_queue& queue);
// Keys taken in so far; a wait_for_push from this count ends with the next.
uint32_t key_pushes(const key_queue& queue);
// Waits until a key comes after the first `pushes`, the queue is stopped,
// or the deadline passes; true for a key or the stop. Keys already held do
// not end it: the game's processor waits here between its polls.
bool wait_for_push(key_queue& queue, uint32_t pushes,
                   std::chrono::steady_clock::time_point deadline);
// Waits while flag is set, until a key comes after the first `pushes`, the
// queue is stopped or the deadline passes; true when flag was cleared.
// Clearing flag with clear_and_wake ends the wait at once.
bool wait_while_set(key_queue& queue, const std::atomic<bool>& flag, uint32_t pushes,
                    std::chrono::steady_clock::time_point deadline);
// For tests: how many wait_while_set are inside their wait now.
int key_halts_waiting(const key_queue& queue);
// Clears flag and wakes wait_while_set (and every other wait, which goes on).
void clear_and_wake(key_queue& queue, std::atomic<bool>& flag);
// Ends every wait, now and later.
void stop_key_queue(key_queue& queue);
// For tests: whether stop_key_queue was called.
bool key_queue_stopped(const key_queue& queue);
