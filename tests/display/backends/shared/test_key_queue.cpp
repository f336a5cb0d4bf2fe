// The key queue between the back end and the game thread: the 15-key
// buffer, extended keys, the line input's reads, waits that a push or
// the stop ends, and bytes crossing threads in order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "display/backends/shared/key_queue.h"
#include "key_wait.h"
#include "test_support.h"

namespace {

// Every read below is watched: a byte or a wake-up the queue loses fails
// the test at the deadline, saying which read waited, instead of hanging.
std::vector<int> drain(key_wait_watch& watch, key_queue& queue) {
    std::vector<int> bytes;
    while (key_byte_waiting(queue) && !key_queue_stopped(queue))
        bytes.push_back(watched_key_byte(watch, queue, "a byte of the drain, after", bytes.size()));
    return bytes;
}

TEST(key_queue, holds_fifteen_keys_and_drops_the_sixteenth) {
    key_queue queue;
    key_wait_watch watch(queue);
    EXPECT_FALSE(key_byte_waiting(queue));
    for (int i = 0; i < 15; ++i) {
        uint8_t byte = static_cast<uint8_t>('a' + i);
        EXPECT_TRUE(push_key(queue, &byte, 1)) << i;
    }
    uint8_t extra = 'z';
    EXPECT_FALSE(push_key(queue, &extra, 1));
    std::vector<int> bytes = drain(watch, queue);
    ASSERT_EQ(bytes.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(bytes[i], 'a' + i);
    // Room again once read.
    EXPECT_TRUE(push_key(queue, &extra, 1));
    EXPECT_EQ(drain(watch, queue), std::vector<int>{'z'});
    EXPECT_EQ(watch.overdue(), "");
}

TEST(key_queue, an_extended_key_is_one_key_of_two_bytes) {
    key_queue queue;
    key_wait_watch watch(queue);
    const uint8_t left[2] = {0, 75};
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(push_key(queue, left, 2)) << i;
    const uint8_t up[2] = {0, 72};
    EXPECT_FALSE(push_key(queue, up, 2));
    // Half read, the key still takes its place: the buffer stays full.
    EXPECT_EQ(watched_key_byte(watch, queue, "the first byte of the first key"), 0);
    EXPECT_FALSE(push_key(queue, up, 2));
    EXPECT_TRUE(key_byte_waiting(queue));
    EXPECT_EQ(watched_key_byte(watch, queue, "the second byte of the first key"), 75);
    EXPECT_TRUE(push_key(queue, up, 2));
    std::vector<int> bytes = drain(watch, queue);
    ASSERT_EQ(bytes.size(), 30u);
    EXPECT_EQ(bytes[28], 0);
    EXPECT_EQ(bytes[29], 72);
    EXPECT_EQ(watch.overdue(), "");
}

TEST(key_queue, the_line_input_reads_a_typed_letter_as_typed) {
    key_queue queue;
    key_wait_watch watch(queue);
    auto read = [&](key_reader reader, long number) {
        return watched_key_byte(watch, queue, "byte", number, reader);
    };
    const uint8_t lower_x = 'x', left[2] = {0, 75}, space = ' ';
    ASSERT_TRUE(push_key(queue, &lower_x, 1, 'X'));
    ASSERT_TRUE(push_key(queue, &lower_x, 1, 'X'));
    ASSERT_TRUE(push_key(queue, left, 2, 'Q'));  // an extended key has no line byte
    ASSERT_TRUE(push_key(queue, &space, 1));
    EXPECT_EQ(read(key_reader::key, 0), 'x');
    EXPECT_EQ(read(key_reader::line, 1), 'X');
    EXPECT_EQ(read(key_reader::line, 2), 0);
    EXPECT_EQ(read(key_reader::key, 3), 75);
    EXPECT_EQ(read(key_reader::line, 4), ' ');
    EXPECT_FALSE(key_byte_waiting(queue));
    EXPECT_EQ(watch.overdue(), "");
}

// A key the player bound: play reads the command's byte, the name entry
// the key's own bytes.
TEST(key_queue, a_bound_key_is_read_two_ways) {
    key_queue queue;
    key_wait_watch watch(queue);
    auto read = [&](key_reader reader, long number) {
        return watched_key_byte(watch, queue, "byte", number, reader);
    };
    const uint8_t four = '4', left[2] = {0, 75}, j = 'j';
    ASSERT_TRUE(push_key_read_two_ways(queue, &four, 1, left, 2));
    ASSERT_TRUE(push_key_read_two_ways(queue, &four, 1, left, 2));
    ASSERT_TRUE(push_key_read_two_ways(queue, &four, 1, &j, 1));
    EXPECT_EQ(read(key_reader::key, 0), '4');
    EXPECT_EQ(read(key_reader::line, 1), 0);
    EXPECT_EQ(read(key_reader::line, 2), 75);
    EXPECT_EQ(read(key_reader::line, 3), 'j');
    EXPECT_FALSE(key_byte_waiting(queue));
    EXPECT_FALSE(push_key_read_two_ways(queue, &four, 1, left, 3));
    EXPECT_EQ(watch.overdue(), "");
}

TEST(key_queue, the_line_input_passes_over_the_gamepads_keys) {
    key_queue queue;
    key_wait_watch watch(queue);
    auto read = [&](key_reader reader, long number) {
        return watched_key_byte(watch, queue, "byte", number, reader);
    };
    const uint8_t pad_space = ' ', pad_four = '4', typed = 'a';
    ASSERT_TRUE(push_key(queue, &pad_space, 1, not_for_line));
    ASSERT_TRUE(push_key(queue, &pad_four, 1, not_for_line));
    ASSERT_TRUE(push_key(queue, &typed, 1));
    ASSERT_TRUE(push_key(queue, &pad_four, 1, not_for_line));
    EXPECT_EQ(read(key_reader::key, 0), ' ');
    EXPECT_EQ(read(key_reader::line, 1), 'a');
    EXPECT_EQ(read(key_reader::key, 2), '4');
    EXPECT_FALSE(key_byte_waiting(queue));
    // A line read waits past them for a key of its own.
    ASSERT_TRUE(push_key(queue, &pad_four, 1, not_for_line));
    int got = -2;
    std::thread reader([&] {
        got = watched_key_byte(watch, queue, "the line input's Enter after a gamepad key", -1,
                               key_reader::line);
    });
    const uint8_t enter = 13;
    ASSERT_TRUE(push_key(queue, &enter, 1));
    reader.join();
    EXPECT_EQ(watch.overdue(), "");
    EXPECT_EQ(got, 13);
    EXPECT_FALSE(key_byte_waiting(queue));
}

TEST(key_queue, a_waiting_read_wakes_on_a_push) {
    key_queue queue;
    key_wait_watch watch(queue);
    int got = -2;
    std::thread reader([&] { got = watched_key_byte(watch, queue, "the key pushed to wake it"); });
    const bool asleep = wait_until([&] { return key_readers_waiting(queue) == 1; });
    uint8_t key = 'q';
    push_key(queue, &key, 1);
    reader.join();
    EXPECT_TRUE(asleep) << "the read did not fall asleep within " << wait_limit.count() << " s";
    EXPECT_EQ(watch.overdue(), "");
    EXPECT_EQ(got, 'q');
    EXPECT_EQ(key_readers_waiting(queue), 0);
}

TEST(key_queue, a_stop_ends_waits_even_with_keys_left) {
    key_queue queue;
    key_wait_watch watch(queue);
    int got = -2;
    std::thread reader([&] { got = watched_key_byte(watch, queue, "the stop to end the read"); });
    const bool asleep = wait_until([&] { return key_readers_waiting(queue) == 1; });
    stop_key_queue(queue);
    reader.join();
    EXPECT_TRUE(asleep) << "the read did not fall asleep within " << wait_limit.count() << " s";
    EXPECT_EQ(watch.overdue(), "");
    EXPECT_EQ(got, -1);
    EXPECT_TRUE(key_queue_stopped(queue));

    key_queue full;
    key_wait_watch full_watch(full);
    uint8_t key = 'k';
    push_key(full, &key, 1);
    stop_key_queue(full);
    EXPECT_EQ(watched_key_byte(full_watch, full, "the read of a stopped queue"), -1);
    EXPECT_EQ(full_watch.overdue(), "");
}

// The game's processor waits on the queue between polls: a key pushed
// after the count it last saw ends the wait, a key it has seen does not.
TEST(key_queue, a_wait_for_a_push_ends_with_a_new_key_or_the_stop_only) {
    using steady = std::chrono::steady_clock;
    key_queue queue;
    const uint8_t key = 'w';
    ASSERT_TRUE(push_key(queue, &key, 1));
    const uint32_t seen = key_pushes(queue);
    EXPECT_EQ(seen, 1u);
    EXPECT_FALSE(wait_for_push(queue, seen, steady::now() + std::chrono::milliseconds(20)))
        << "a key already seen ended the wait";
    // A push before or during the wait ends it, long before the deadline.
    bool woke = false;
    std::thread waiter([&] { woke = wait_for_push(queue, seen, steady::now() + wait_limit); });
    ASSERT_TRUE(push_key(queue, &key, 1));
    waiter.join();
    EXPECT_TRUE(woke) << "the push did not end the wait within " << wait_limit.count() << " s";
    EXPECT_EQ(key_pushes(queue), 2u);
    // A stop ends it too.
    bool stopped = false;
    std::thread stopped_waiter(
        [&] { stopped = wait_for_push(queue, 2, steady::now() + wait_limit); });
    stop_key_queue(queue);
    stopped_waiter.join();
    EXPECT_TRUE(stopped) << "the stop did not end the wait within " << wait_limit.count() << " s";
}

// The halt of a suspended processor waits on the queue: clearing its flag
// through the queue, a new key or the stop ends it long before its
// deadline; the flag still set and no key, only the deadline does.
TEST(key_queue, a_wait_while_set_ends_when_cleared_a_key_comes_or_the_stop) {
    using steady = std::chrono::steady_clock;
    constexpr std::chrono::seconds long_wait{60};
    key_queue queue;
    std::atomic<bool> suspended{true};
    EXPECT_FALSE(wait_while_set(queue, suspended, key_pushes(queue),
                                steady::now() + std::chrono::milliseconds(20)))
        << "the wait ended with the flag still set";
    // Each wait below is given 60 s; one that ends only then was not woken.
    const auto woken_in_time = [&](uint32_t pushes, const auto& wake) {
        const auto start = steady::now();
        std::thread waiter([&] { wait_while_set(queue, suspended, pushes, start + long_wait); });
        // Woken only once inside its wait (the count is taken under the
        // lock the wake needs): a lost wake-up cannot pass unseen.
        EXPECT_TRUE(wait_until([&] { return key_halts_waiting(queue) > 0; }));
        wake();
        waiter.join();
        return steady::now() - start < long_wait;
    };
    EXPECT_TRUE(woken_in_time(0, [&] { clear_and_wake(queue, suspended); }))
        << "clearing the flag did not end the wait";
    EXPECT_FALSE(suspended.load());
    suspended.store(true);
    const uint8_t key = 'w';
    EXPECT_TRUE(woken_in_time(0, [&] { ASSERT_TRUE(push_key(queue, &key, 1)); }))
        << "a key did not end the wait";
    EXPECT_TRUE(woken_in_time(1, [&] { stop_key_queue(queue); }))
        << "the stop did not end the wait";
    EXPECT_TRUE(suspended.load()) << "the stop cleared the flag";
}

TEST(key_queue, bytes_cross_threads_in_order) {
    key_queue queue;
    key_wait_watch watch(queue);
    constexpr int total = 2000;
    std::vector<int> got;
    std::thread reader([&] {
        while (static_cast<int>(got.size()) < total) {
            const int byte = watched_key_byte(watch, queue, "byte", static_cast<long>(got.size()));
            if (byte < 0)
                break;
            got.push_back(byte);
        }
    });
    // Pushes wait for room while the reader reads, and give up once the
    // watch has stopped the queue.
    for (int i = 0; i < total / 2 && !key_queue_stopped(queue); ++i) {
        const uint8_t key[2] = {0, static_cast<uint8_t>(i % 200 + 1)};
        while (!push_key(queue, key, 2) && !key_queue_stopped(queue))
            std::this_thread::yield();
    }
    reader.join();
    EXPECT_EQ(watch.overdue(), "");
    ASSERT_EQ(got.size(), static_cast<size_t>(total));
    for (int i = 0; i < total / 2; ++i) {
        ASSERT_EQ(got[2 * i], 0) << i;
        ASSERT_EQ(got[2 * i + 1], i % 200 + 1) << i;
    }
}

}  // namespace
