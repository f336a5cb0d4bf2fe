// The timing log: a key is answered by the first frame that shows a
// later change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "display/backends/window/latency_log.h"
#include "display/platform/machine.h"
#include "test_support.h"

namespace {

// Each key is logged with the change counter of its moment and stays pending until a present
// carries a higher one. The present at 1200 still has counter 5 and answers nothing; the one at
// 5000 has 9 and answers both keys.
TEST(latency_log, a_key_is_answered_by_the_first_frame_that_shows_a_later_change) {
    std::string path = make_scratch_folder() + "/log.txt";
    latency_log log;
    log.file = std::fopen(path.c_str(), "w");
    ASSERT_NE(log.file, nullptr);
    const uint8_t letter[1] = {'a'};
    const uint8_t left[2] = {0, 75};
    log_key(log, 1000, 5, letter, 1);
    log_present(log, 1200, 5, 300);  // nothing new yet
    log_key(log, 1300, 5, left, 2);
    log_present(log, 5000, 9, 300);   // answers both
    log_present(log, 9000, 12, 300);  // no key left
    log_key(log, 9500, 12, letter, 1);
    // The load line carries a checksum of the machine's state, so that state has to be known
    // before it is logged.
    reset_machine();
    log_registers_loaded(log, 9600);
    log_key_read(log, 9700, 97);
    // Closing writes out what is still buffered; the file is read back only after this.
    std::fclose(log.file);

    std::ifstream in(path);
    std::vector<std::string> latencies;
    std::string line;
    std::vector<std::string> keys;
    int loads = 0;
    int reads = 0;
    while (std::getline(in, line)) {
        // Searching backwards from position 0 can match only at the start of the line; the prefix
        // is 8 characters long.
        if (line.rfind("latency ", 0) == 0)
            latencies.push_back(line.substr(8));
        if (line.rfind("key ", 0) == 0)
            keys.push_back(line);
        // The CRC-32 of the black machine: 64000 + 768 zero bytes.
        if (line == "load 9600 ed6e5f3e")
            ++loads;
        if (line == "read 9700 97")
            ++reads;
    }
    // 5000 - 1000 and 5000 - 1300, in the order the keys came.
    EXPECT_EQ(latencies, (std::vector<std::string>{"4000", "3700"}));
    EXPECT_EQ(keys,
              (std::vector<std::string>{"key 1000 5 97", "key 1300 5 0 75", "key 9500 12 97"}));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(reads, 1);
    // The key at 9500 had no present after it.
    EXPECT_EQ(log.pending.size(), 1u);
}

}  // namespace
