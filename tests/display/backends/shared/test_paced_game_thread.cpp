// Tests for the paced game thread of the window and the browser: a key
// ends the processor's wait for the real clock, a key the game has seen
// does not, a read that waits for a key halts emulated time until the key
// came, a replayed read answers at the moment its key came, the stop ends
// waits and reads, the clock starts at the calendar given, the processor
// runs its back end's lead ahead, a key's answer runs one more lead at
// once, and a change of the screen waits for its moment unless it answers
// a key, whose answer the presenter is told of once, whole, when it is
// done.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "display/backend.h"
#include "display/backends/shared/key_queue.h"
#include "display/backends/shared/paced_game_thread.h"
#include "display/platform/processor_costs.h"
#include "key_wait.h"
#include "test_support.h"

namespace {

using steady = std::chrono::steady_clock;

// Emulated time far ahead of any wait a test makes: a wait that runs its
// course fails the test by its result, not by its time.
constexpr int32_t thirty_seconds = 30 * steps_per_second;

int64_t real_ns_of(const paced_game& game) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - game.start).count();
}

// Waits (without a fixed sleep) until the real clock is `ns` past the
// processor's real time 0.
bool real_clock_past(const paced_game& game, int64_t ns) {
    return wait_until([&] { return real_ns_of(game) >= ns; });
}

TEST(paced_game_thread, a_key_pushed_after_the_last_look_ends_the_wait) {
    key_queue queue;
    paced_game game;
    start_pacing(game, queue, steady::now(), 0);
    ASSERT_TRUE(charge_paced_steps(game, thirty_seconds));
    bool ended_by_key = false;
    std::thread waiter([&] { ended_by_key = wait_for_real_clock(game); });
    const uint8_t key = 'n';
    const bool pushed = push_key(queue, &key, 1);
    waiter.join();
    ASSERT_TRUE(pushed);
    EXPECT_TRUE(ended_by_key) << "the wait ran until the real clock caught up";
    EXPECT_EQ(game.pushes_seen, 1u);
    EXPECT_TRUE(paced_key_waiting(game));
}

// A key held since the game's start or found by a poll ends no wait: the
// wait then lasts until the real clock reaches emulated time.
TEST(paced_game_thread, a_key_the_game_has_seen_ends_no_wait) {
    for (bool seen_by_poll : {false, true}) {
        SCOPED_TRACE(seen_by_poll ? "found by a poll" : "held before the start");
        key_queue queue;
        const uint8_t key = 'b';
        paced_game game;
        if (!seen_by_poll) {
            ASSERT_TRUE(push_key(queue, &key, 1));
        }
        start_pacing(game, queue, steady::now(), 0);
        if (seen_by_poll) {
            ASSERT_TRUE(push_key(queue, &key, 1));
            EXPECT_TRUE(paced_key_waiting(game));
        }
        ASSERT_TRUE(charge_paced_steps(game, steps_per_second / 50));  // 20 ms
        EXPECT_FALSE(wait_for_real_clock(game));
        EXPECT_GE(real_ns_of(game), emulated_ns(game.processor));
    }
}

TEST(paced_game_thread, the_stop_ends_a_wait_and_every_read) {
    key_queue queue;
    paced_game game;
    start_pacing(game, queue, steady::now(), 0);
    ASSERT_TRUE(charge_paced_steps(game, thirty_seconds));
    bool ended = false;
    std::thread waiter([&] { ended = wait_for_real_clock(game); });
    const uint8_t key = 'k';
    stop_key_queue(queue);
    waiter.join();
    EXPECT_TRUE(ended);
    // Even with a key left in the queue.
    push_key(queue, &key, 1);
    int status = -1;
    try {
        read_paced_key(game, key_reader::key);
    } catch (const program_stop& stop) {
        status = stop.status;
    }
    EXPECT_EQ(status, 0);
}

// The processor is halted while a read waits: emulated time goes on from
// the moment the key came, so that the game does not run to catch up.
TEST(paced_game_thread, a_read_that_waits_goes_on_from_the_moment_the_key_came) {
    key_queue queue;
    key_wait_watch watch(queue);
    paced_game game;
    start_pacing(game, queue, steady::now(), 0);
    int byte = -1;
    std::thread reader([&] {
        watch.begin("the key pushed after 200 ms");
        try {
            byte = read_paced_key(game, key_reader::key);
        } catch (const program_stop&) {
            byte = -2;  // stopped by the watch
        }
        watch.end();
    });
    const bool asleep = wait_until([&] { return key_readers_waiting(queue) == 1; });
    const bool later = real_clock_past(game, 200'000'000);
    const int64_t before_push = real_ns_of(game);
    const uint8_t key = ' ';
    const bool pushed = push_key(queue, &key, 1);
    reader.join();
    EXPECT_EQ(watch.overdue(), "");
    ASSERT_TRUE(asleep) << "the read did not fall asleep within " << wait_limit.count() << " s";
    ASSERT_TRUE(later);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(byte, ' ');
    EXPECT_GE(emulated_ns(game.processor), before_push);
    EXPECT_EQ(game.pushes_seen, 1u);
}

// A read that finds its key at once costs no time, however long ago the
// key came; each reader gets its own byte of a typed letter.
TEST(paced_game_thread, a_read_that_finds_its_key_keeps_emulated_time) {
    key_queue queue;
    paced_game game;
    start_pacing(game, queue, steady::now(), 0);
    const uint8_t small_a = 'a';
    const uint8_t small_b = 'b';
    ASSERT_TRUE(push_key(queue, &small_a, 1, 'A'));
    ASSERT_TRUE(push_key(queue, &small_b, 1, 'B'));
    const int64_t emulated_before = emulated_ns(game.processor);
    ASSERT_TRUE(real_clock_past(game, 50'000'000));
    EXPECT_EQ(read_paced_key(game, key_reader::line), 'A');
    EXPECT_EQ(read_paced_key(game, key_reader::key), 'b');
    EXPECT_EQ(emulated_ns(game.processor), emulated_before);
    EXPECT_FALSE(paced_key_waiting(game));
}

// A suspension (a hidden page, a minimised window) halts the processor as
// a read that waits does: once shown again it goes on from the moment it
// was shown, with the PC's clock counting the hidden time, and nothing of
// that time is given up as a stall or run to catch up.
TEST(paced_game_thread, after_a_suspension_the_processor_goes_on_from_where_it_stood) {
    key_queue queue;
    paced_game game;
    start_pacing(game, queue, steady::now(), 0);
    charge_paced_steps(game, steps_per_second / 1000);
    const int64_t before = emulated_ns(game.processor);
    constexpr int64_t hidden_ns = 300'000'000;
    std::atomic<bool> suspended{true};
    std::atomic<int64_t> shown_at{-1};
    std::thread shower([&] {
        real_clock_past(game, before + hidden_ns);
        shown_at = real_ns_of(game);
        suspended.store(false, std::memory_order_release);
    });
    halt_while_suspended(game, suspended);
    shower.join();
    ASSERT_GE(shown_at.load(), before + hidden_ns);
    EXPECT_GE(emulated_ns(game.processor), shown_at.load()) << "the processor did not go on";
    EXPECT_GE(own_ns(game.processor), shown_at.load()) << "the clock lost the hidden time";
    // The next look at the real clock finds it in step, not a stall.
    charge_paced_steps(game, 1);
    pace(game.processor, real_ns_of(game));
    EXPECT_LT(game.processor.given_up_ns, hidden_ns) << "the hidden time was given up";
}

// A replayed read that waited in the recorded run answers once the real
// clock has reached the moment its key came (the replay at 1x), so that
// what the key brings on is not drawn during the wait; on the way to the
// next game it answers at once.
TEST(paced_game_thread, a_replayed_read_answers_at_the_moment_its_key_came) {
    struct replayed_read {
        const char* name;
        bool skipping;
        int64_t halted_us;
    };
    for (const replayed_read& read :
         {replayed_read{"at 1x", false, 200'000}, replayed_read{"skipping", true, 30'000'000}}) {
        SCOPED_TRACE(read.name);
        key_queue queue;
        paced_game game;
        start_pacing(game, queue, steady::now(), 0);
        game.games_begun = 1;
        game.replay.skip_to_game = read.skipping ? 2 : 0;
        const int64_t moment = emulated_ns(game.processor) + read.halted_us * 1000;
        replay_paced_read(game, read.halted_us);
        const int64_t answered = real_ns_of(game);
        EXPECT_GE(emulated_ns(game.processor), moment);
        if (read.skipping)
            EXPECT_LT(answered, moment);
        else
            EXPECT_GE(answered, moment) << "the read answered before its key came";
    }
}

// A recorded halt of any length moves the emulated clock on, never back
// (halted_us * 1000 overflowed above 9.2e15 us): on the way to the next
// game it answers at once, some 73 years of emulated time later at most.
TEST(paced_game_thread, a_replayed_halt_too_long_for_the_clock_moves_it_to_its_end) {
    for (const int64_t halted_us : {INT64_MAX, INT64_MAX / 1000 + 1, int64_t{1} << 60}) {
        SCOPED_TRACE(halted_us);
        key_queue queue;
        paced_game game;
        start_pacing(game, queue, steady::now(), 0);
        game.games_begun = 1;
        game.replay.skip_to_game = 2;
        replay_paced_read(game, halted_us);
        EXPECT_GE(emulated_ns(game.processor), INT64_MAX / 4 - 1000);
        EXPECT_LE(emulated_ns(game.processor), INT64_MAX / 4);
        replay_paced_read(game, halted_us);
        EXPECT_GE(emulated_ns(game.processor), INT64_MAX / 4 - 1000);
    }
}

// The clock reads the calendar given at the start, whether real time 0 is
// now (the browser) or the program's start some time ago (the window), and
// ticks a second with each second of emulated time.
TEST(paced_game_thread, the_clock_starts_at_the_calendar_given_and_ticks_in_emulated_time) {
    constexpr int64_t calendar_second = 1'700'000'000;
    for (int seconds_ago : {0, 10}) {
        SCOPED_TRACE(seconds_ago);
        key_queue queue;
        paced_game game;
        start_pacing(game, queue, steady::now() - std::chrono::seconds(seconds_ago),
                     calendar_second * 1'000'000'000);
        EXPECT_EQ(paced_clock_seconds(game), calendar_second);
        EXPECT_GE(emulated_ns(game.processor), int64_t{seconds_ago} * 1'000'000'000);
        charge_paced_steps(game, steps_per_second);
        EXPECT_EQ(paced_clock_seconds(game), calendar_second + 1);
    }
}

// A clock fixed by --start-time reads its time at the first reading, however
// much emulated time went before (the intro), and ticks on from there.
TEST(paced_game_thread, a_fixed_clock_reads_its_time_first_and_ticks_on) {
    key_queue queue;
    paced_game game;
    game.fixed_clock_s = 1'000'000;
    start_pacing(game, queue, steady::now(), int64_t{1'700'000'000} * 1'000'000'000);
    charge_paced_steps(game, 3 * steps_per_second + steps_per_second / 2);  // the intro
    EXPECT_EQ(paced_clock_seconds(game), 1'000'000);
    charge_paced_steps(game, steps_per_second / 2);
    EXPECT_EQ(paced_clock_seconds(game), 1'000'000);
    charge_paced_steps(game, steps_per_second / 2);
    EXPECT_EQ(paced_clock_seconds(game), 1'000'001);
}

// The processor runs as far ahead as its back end's lead before it looks
// at the real clock: 16 ms unless the back end chose another.
TEST(paced_game_thread, the_processor_runs_its_lead_ahead_before_it_looks_at_the_clock) {
    struct case_of_lead {
        int64_t lead_ns;
        int32_t steps_within;  // still no look at the clock after these
    };
    for (const case_of_lead& c : {case_of_lead{max_lead_ns, steps_per_second / 1000 - 1},
                                  case_of_lead{16'000'000, 16 * steps_per_second / 1000 - 1}}) {
        SCOPED_TRACE(c.lead_ns);
        key_queue queue;
        paced_game game;
        game.lead_ns = c.lead_ns;
        start_pacing(game, queue, steady::now(), 0);
        EXPECT_FALSE(charge_paced_steps(game, c.steps_within));
        EXPECT_TRUE(charge_paced_steps(game, 2));
    }
}

// What the game draws while the processor is ahead is shown at its moment
// (the processor waits for it) unless it answers a key: from a key read,
// or a wait a key ended, until the next poll without a key or the next
// wait that the real clock ended.
TEST(paced_game_thread, a_change_waits_for_its_moment_unless_it_answers_a_key) {
    enum class before_change { nothing, key_read, key_read_then_empty_poll, wait_a_key_ended };
    struct case_of_change {
        const char* name;
        before_change before;
        bool waits;
    };
    const case_of_change cases[] = {
        {"a change of the game's own", before_change::nothing, true},
        {"a key's answer", before_change::key_read, false},
        {"after the key's answer, a poll without a key", before_change::key_read_then_empty_poll,
         true},
        {"after a key ended the wait", before_change::wait_a_key_ended, false},
    };
    for (const case_of_change& c : cases) {
        SCOPED_TRACE(c.name);
        key_queue queue;
        paced_game game;
        game.lead_ns = int64_t{thirty_seconds} * ns_per_step;
        start_pacing(game, queue, steady::now(), 0);
        const uint8_t key = 'j';
        if (c.before == before_change::key_read ||
            c.before == before_change::key_read_then_empty_poll) {
            ASSERT_TRUE(push_key(queue, &key, 1));
            ASSERT_EQ(read_paced_key(game, key_reader::key), 'j');
            if (c.before == before_change::key_read_then_empty_poll) {
                EXPECT_FALSE(paced_key_waiting(game));
            }
        }
        if (c.before == before_change::wait_a_key_ended) {
            charge_paced_steps(game, thirty_seconds);
            std::thread pusher([&] { push_key(queue, &key, 1); });
            EXPECT_TRUE(wait_for_real_clock(game));
            pusher.join();
        }
        // Emulated time far ahead; a key pushed meanwhile ends a wait for
        // the change's moment at once, so that the test never waits.
        charge_paced_steps(game, thirty_seconds);
        const int64_t waits_before = game.processor.waits;
        std::thread pusher([&] { push_key(queue, &key, 1); });
        wait_for_change_moment(game);
        pusher.join();
        EXPECT_EQ(game.processor.waits - waits_before, c.waits ? 1 : 0);
    }
}

// A key that ends the wait, or is read, lets the processor run one more
// lead from where it stands before it looks at the real clock: its answer
// is computed at once, not in slices paced to the clock.
TEST(paced_game_thread, a_keys_answer_runs_one_more_lead_at_once) {
    const int32_t lead_steps = 16 * steps_per_second / 1000;
    for (const bool by_read : {false, true}) {
        SCOPED_TRACE(by_read ? "a key read" : "a key that ended the wait");
        key_queue queue;
        paced_game game;
        start_pacing(game, queue, steady::now(), 0);
        ASSERT_EQ(game.lead_ns, paced_lead_ns);
        // Far ahead of the real clock: without the key the processor would
        // look at the clock, and wait, at its next steps.
        ASSERT_TRUE(charge_paced_steps(game, thirty_seconds));
        const uint8_t key = 'n';
        if (by_read) {
            ASSERT_TRUE(push_key(queue, &key, 1));
            ASSERT_EQ(read_paced_key(game, key_reader::key), 'n');
        } else {
            std::thread pusher([&] { push_key(queue, &key, 1); });
            EXPECT_TRUE(wait_for_real_clock(game));
            pusher.join();
        }
        const int64_t waits = game.processor.waits;
        EXPECT_FALSE(charge_paced_steps(game, lead_steps - 1));
        EXPECT_TRUE(charge_paced_steps(game, 2));
        EXPECT_EQ(game.processor.waits, waits);
        EXPECT_TRUE(game.answering_key);
    }
}

// The presenter is told of a change outside an answer after the change's
// moment (the processor waits for it), of nothing while an answer is drawn,
// and of an answer once, when it is done: at the next poll without a key,
// before a read, or when the real clock has caught up.
TEST(paced_game_thread, an_answer_is_told_once_whole_when_it_is_done) {
    enum class end_by { empty_poll, read, wait_the_clock_ended };
    const char* const names[] = {"a poll without a key", "a read", "the real clock caught up"};
    for (const end_by how : {end_by::empty_poll, end_by::read, end_by::wait_the_clock_ended}) {
        SCOPED_TRACE(names[static_cast<int>(how)]);
        key_queue queue;
        paced_game game;
        start_pacing(game, queue, steady::now(), 0);
        const uint8_t key = 'j';
        ASSERT_TRUE(push_key(queue, &key, 1));
        ASSERT_EQ(read_paced_key(game, key_reader::key), 'j');
        // The answer's changes: none told, no wait for their moments.
        charge_paced_steps(game, 1000);
        EXPECT_FALSE(tell_presenter(game, true));
        EXPECT_FALSE(tell_presenter(game, true));
        EXPECT_EQ(game.processor.waits, 0);
        EXPECT_EQ(game.answers_ended, 0u);
        switch (how) {
            case end_by::empty_poll:
                EXPECT_FALSE(paced_key_waiting(game));
                break;
            case end_by::read:
                end_answer(game);
                break;
            case end_by::wait_the_clock_ended:
                // Behind the real clock: it has caught up without a wait.
                game.processor.steps = 0;
                EXPECT_FALSE(wait_for_real_clock(game));
                break;
        }
        EXPECT_FALSE(game.answering_key);
        EXPECT_EQ(game.answers_ended, 1u);
        // Told once, even with nothing changed since.
        EXPECT_TRUE(tell_presenter(game, false));
        EXPECT_FALSE(tell_presenter(game, false));
        // A change of the game's own, far ahead of the real clock: told
        // after a wait for its moment, which a key ends at once so that the
        // test never waits; that key's answer then holds it.
        charge_paced_steps(game, thirty_seconds);
        const int64_t waits = game.processor.waits;
        std::thread pusher([&] { push_key(queue, &key, 1); });
        EXPECT_FALSE(tell_presenter(game, true));
        pusher.join();
        EXPECT_EQ(game.processor.waits - waits, 1);
        EXPECT_TRUE(game.answering_key);
        EXPECT_TRUE(paced_key_waiting(game));
        // The read ends that answer and begins its own.
        EXPECT_EQ(read_paced_key(game, key_reader::key), 'j');
        EXPECT_EQ(game.answers_ended, 2u);
        end_answer(game);
        EXPECT_TRUE(tell_presenter(game, true));
        EXPECT_FALSE(tell_presenter(game, false));
        EXPECT_EQ(game.answers_ended, 3u);
    }
}

}  // namespace
