// load_high_scores on any names and scores files, then a save and a load
// of what was saved. The first input byte chooses the files: bit 7 leaves
// the scores file out, bit 6 the names file, the low 6 bits are the scores
// file's length (the next bytes); the rest is the names file.
//
// Whatever the files hold, every entry is a name of at most 18 characters
// without newlines or zeros, then a newline and zeros; each score is the
// file's word or 0; the save writes exactly ten names with 13 10 and 20
// bytes of scores, and loading them gives the same table back. A names
// file of ten or more plain lines of at most 18 characters gives exactly
// those names.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "scores/high_scores.h"

namespace {

void check_entry_shape(const high_score_entry& entry) {
    const char* name = entry.name.data();
    const size_t length = strnlen(name, entry.name.size());
    if (length == 0 || length > 19 || name[length - 1] != '\n') {
        fuzz_fail("a loaded name is not characters, a newline and a zero");
    }
    if (std::memchr(name, '\n', length - 1) != nullptr) {
        fuzz_fail("a loaded name holds a newline of its own");
    }
    for (size_t i = length; i < entry.name.size(); ++i) {
        if (name[i] != 0) {
            fuzz_fail("a loaded name is not padded with zeros");
        }
    }
}

// The lines of a names file when it is plain: ten or more lines of at most
// 18 bytes each, none of them 0, 13, 26, each ended by 13 10. Empty when it
// is not.
std::vector<std::string> plain_lines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        if (c == 13 && i + 1 < size && data[i + 1] == 10) {
            lines.push_back(line);
            line.clear();
            ++i;
            continue;
        }
        if (c == 0 || c == 10 || c == 13 || c == 26 || line.size() == 18) {
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    if (lines.size() < 10) {
        lines.clear();
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_folder();
    if (size == 0) {
        return 0;
    }
    const bool scores_given = (data[0] & 0x80) == 0;
    const bool names_given = (data[0] & 0x40) == 0;
    size_t scores_length = data[0] & 0x3F;
    ++data;
    --size;
    if (scores_length > size) {
        scores_length = size;
    }
    const uint8_t* scores = data;
    const uint8_t* names = data + scores_length;
    const size_t names_length = size - scores_length;
    if (scores_given) {
        write_fuzz_file(scores_file, scores, scores_length);
    } else {
        remove_fuzz_file(scores_file);
    }
    if (names_given) {
        write_fuzz_file(names_file, names, names_length);
    } else {
        remove_fuzz_file(names_file);
    }

    high_score_table table;
    load_high_scores(table);
    const std::vector<std::string> lines =
        names_given ? plain_lines(names, names_length) : std::vector<std::string>{};
    std::string expected_names;
    std::string expected_scores;
    for (int k = 0; k < 10; ++k) {
        const high_score_entry& entry = table[k];
        check_entry_shape(entry);
        int score = 0;
        if (scores_given && 2 * static_cast<size_t>(k) + 1 < scores_length) {
            score = static_cast<int16_t>(scores[2 * k] | (scores[2 * k + 1] << 8));
        }
        if (entry.score != score) {
            fuzz_fail("a loaded score is not the file's word");
        }
        if (!lines.empty() && lines[k] + "\n" != entry.name.data()) {
            fuzz_fail("a plain names line is not loaded as it stands");
        }
        std::string name = entry.name.data();
        name.insert(name.size() - 1, "\r");
        expected_names += name;
        expected_scores.push_back(static_cast<char>(entry.score & 0xFF));
        expected_scores.push_back(static_cast<char>((entry.score >> 8) & 0xFF));
    }

    if (!save_high_scores(table)) {
        fuzz_fail("the table cannot be saved");
    }
    if (read_fuzz_file(names_file) != expected_names) {
        fuzz_fail("the saved names file is not the ten names with 13 10");
    }
    if (read_fuzz_file(scores_file) != expected_scores) {
        fuzz_fail("the saved scores file is not the ten scores");
    }
    high_score_table again;
    load_high_scores(again);
    for (int k = 0; k < 10; ++k) {
        if (again[k].score != table[k].score || again[k].name != table[k].name) {
            fuzz_fail("a saved table does not load back unchanged");
        }
    }
    return 0;
}
