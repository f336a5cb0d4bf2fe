// The window's title during a replay: the mark, the run's date and file,
// the speed, a pause, and the recording's end.
#include <gtest/gtest.h>

#include "display/backends/window/replay_title.h"
#include "test_support.h"

TEST(replay_title, says_replay_date_file_speed_pause_and_end) {
    // The title shows local time, so the zone is fixed before the first title is made; elsewhere
    // 12:00 would come out as another hour.
    use_utc_as_local_time();
    const int64_t started = 1767268800;  // 2026-01-01 12:00 UTC
    struct title_case {
        replay_view view;
        const char* wanted;
    };
    // In the last row the replay is both paused and ended: the notice of the end takes the place
    // of speed and pause, so 4x does not appear.
    const title_case cases[] = {
        {{1, false, false}, "zantik: REPLAY of 2026-01-01 12:00 (run-20260101-120000.zrp), 1x"},
        {{8, false, false}, "zantik: REPLAY of 2026-01-01 12:00 (run-20260101-120000.zrp), 8x"},
        {{2, true, false},
         "zantik: REPLAY of 2026-01-01 12:00 (run-20260101-120000.zrp), 2x, paused (p goes on)"},
        {{4, true, true},
         "zantik: REPLAY of 2026-01-01 12:00 (run-20260101-120000.zrp): the recording ends here; "
         "any key or closing the window leaves"},
    };
    for (const title_case& c : cases) {
        EXPECT_EQ(replay_title("/home/p/.local/share/zantik/replays/run-20260101-120000.zrp",
                               started, c.view),
                  c.wanted);
    }
    // Backslashes separate folders here whatever system the test runs on, and a view left at its
    // defaults reads as 1x, neither paused nor ended.
    EXPECT_EQ(replay_title("C:\\Games\\zantik\\replays\\run-20260101-120000.zrp", started, {}),
              "zantik: REPLAY of 2026-01-01 12:00 (run-20260101-120000.zrp), 1x");
}
