// The window program's command line: what each list of arguments asks
// for, and the one line a wrong one gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "display/backends/window/command_line.h"

namespace {

// Puts a program name in front, since argument zero is not an option, so an empty list still gives
// a count of 1. The vector is taken by value, so the insertion leaves the caller's list alone. No
// null pointer follows the last argument as it would in main's argv: the count is the only bound.
start_request read(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "zantik");
    return read_command_line(static_cast<int>(arguments.size()), arguments.data());
}

// A start time of -1 means none was given, which keeps it apart from 0, a valid time. The accepted
// range is tried at both ends, 0 and 2147483647, and twelve digits with leading zeros still read
// as 7, so the value counts and not its length.
TEST(command_line, each_request_and_its_start_time) {
    struct case_of_arguments {
        std::vector<const char*> arguments;
        start_action action;
        int64_t start_time;
        std::string record, replay;
    };
    const case_of_arguments cases[] = {
        {{}, start_action::play, -1, "", ""},
        {{"--start-time", "1000000"}, start_action::play, 1000000, "", ""},
        {{"--start-time", "0"}, start_action::play, 0, "", ""},
        {{"--start-time", "000000000007"}, start_action::play, 7, "", ""},
        {{"--start-time", "2147483647"}, start_action::play, 2147483647, "", ""},
        {{"--start-time", "7", "--record", "run.zrp"}, start_action::play, 7, "run.zrp", ""},
        {{"--record", "run.zrp", "--start-time", "7"}, start_action::play, 7, "run.zrp", ""},
        {{"--replay", "run.zrp"}, start_action::play, -1, "", "run.zrp"},
        {{"--replays"}, start_action::list_replays, -1, "", ""},
        // A recording dropped on the program, or opened with it.
        {{"run.zrp"}, start_action::play, -1, "", "run.zrp"},
        {{"C:\\Users\\Ann\\run 1.zrp"}, start_action::play, -1, "", "C:\\Users\\Ann\\run 1.zrp"},
        {{"--version", "--start-time", "5"}, start_action::version, -1, "", ""},
        {{"--settings"}, start_action::show_settings, -1, "", ""},
        {{"--settings", "write"}, start_action::write_settings, -1, "", ""},
        {{"--help", "--settings"}, start_action::help, -1, "", ""},
    };
    for (const case_of_arguments& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        const start_request request = read(c.arguments);
        EXPECT_EQ(request.action, c.action) << request.text;
        // Start time and paths are compared only for playing and listing replays. In the version,
        // settings and help rows the -1 and the empty strings just fill the fields: after
        // --version --start-time 5 only the action is checked.
        if (c.action != start_action::play && c.action != start_action::list_replays)
            continue;
        EXPECT_EQ(request.start_time, c.start_time);
        EXPECT_EQ(request.record_path, c.record);
        EXPECT_EQ(request.replay_path, c.replay);
    }
}

// Only as the one argument: beside another it is no option.
TEST(command_line, a_bare_file_beside_another_argument_is_refused) {
    // The first element spells out its type because a range-for over a braced list deduces the
    // element type from it; the second, bare braces, then converts to the same vector.
    for (const std::vector<const char*>& arguments :
         {std::vector<const char*>{"run.zrp", "other.zrp"}, {"--replays", "run.zrp"}}) {
        const start_request request = read(arguments);
        EXPECT_EQ(request.action, start_action::bad_usage) << arguments[0];
        EXPECT_EQ(status_of(request), 2);
    }
}

TEST(command_line, a_wrong_start_time_gets_one_line_and_status_2) {
    // The refusals are compared whole, closing newline included, so any change of wording in the
    // program has to be made here too.
    const std::string time_wanted =
        "zantik: --start-time needs a time: seconds since 1970, 0 to 2147483647 "
        "(zantik --help lists the options)\n";
    const std::string not_with_replay =
        "zantik: --start-time is for a game played, not with --replay or --replays "
        "(zantik --help lists the options)\n";
    // The rows hold references to the two strings above, which therefore have to be declared first
    // and outlive the table. 2147483648 is one past the largest time, and 12x starts with digits
    // but does not end with them.
    const struct {
        std::vector<const char*> arguments;
        const std::string& line;
    } cases[] = {
        {{"--start-time"}, time_wanted},
        {{"--start-time", ""}, time_wanted},
        {{"--start-time", "-1"}, time_wanted},
        {{"--start-time", "12x"}, time_wanted},
        {{"--start-time", "2147483648"}, time_wanted},
        {{"--start-time", "99999999999"}, time_wanted},
        {{"--start-time", "5", "--replay", "run.zrp"}, not_with_replay},
        {{"--replays", "--start-time", "5"}, not_with_replay},
    };
    for (const auto& c : cases) {
        // The second argument tells most rows apart, as the first is often --start-time; the row
        // with one argument falls back to that.
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : c.arguments[0]);
        const start_request request = read(c.arguments);
        EXPECT_EQ(request.action, start_action::bad_usage);
        EXPECT_EQ(request.text, c.line);
        EXPECT_EQ(status_of(request), 2);
    }
}

// The order makes no difference: --settings is refused before --replays and after it. A second
// --settings is refused as well, and so is anything that follows --settings write.
TEST(command_line, settings_go_alone) {
    const std::string alone =
        "zantik: --settings goes alone, or as --settings write (zantik --help lists the options)\n";
    for (const std::vector<const char*>& arguments :
         std::vector<std::vector<const char*>>{{"--settings", "--replays"},
                                               {"--replays", "--settings"},
                                               {"--settings", "write", "--start-time", "5"},
                                               {"--settings", "--settings"}}) {
        const start_request request = read(arguments);
        EXPECT_EQ(request.action, start_action::bad_usage);
        EXPECT_EQ(request.text, alone);
    }
    // The help stays within one screen of 24 lines.
    const std::string help = read({"--help"}).text;
    // Counts newline characters, so a last line without one would not be included.
    EXPECT_LE(std::count(help.begin(), help.end(), '\n'), 24);
}

}  // namespace
