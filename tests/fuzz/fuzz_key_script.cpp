// parse_key_script on any text. A script that parses gives key bytes
// 0..255, waits of 0 or more polls and shots with plain names, and writing
// the items back as tokens parses to the same items; a text without "<" is
// its own bytes but 9, 10 and 13; the script holds at most 2 bytes per
// script byte. A script that does not parse leaves the script as it was
// and says why.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/backends/headless/key_script.h"
#include "fuzz_support.h"

namespace {

// Order counts: two lists match only when each index holds the same kind, value and name. The size
// test comes first so that the loop can index b by a's length.
bool same_items(const std::vector<script_item>& a, const std::vector<script_item>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].value != b[i].value || a[i].name != b[i].name) {
            return false;
        }
    }
    return true;
}

// Each key is written by its number, even a printable one. A raw "<" would open a token and a raw
// byte 10 would be dropped, whereas "<byte 60>" and "<byte 10>" keep both. The key "A" followed by
// a wait of 5 becomes "<byte 65><wait 5>".
std::string as_tokens(const std::vector<script_item>& items) {
    std::string text;
    for (const auto& item : items) {
        switch (item.kind) {
            case script_kind::key:
                text += "<byte " + std::to_string(item.value) + ">";
                break;
            case script_kind::wait:
                text += "<wait " + std::to_string(item.value) + ">";
                break;
            case script_kind::shot:
                text += "<shot " + std::string(item.name) + ">";
                break;
        }
    }
    return text;
}

void check_item(const script_item& item) {
    switch (item.kind) {
        case script_kind::key:
            if (item.value < 0 || item.value > 255) {
                fuzz_fail("a key byte outside 0..255");
            }
            break;
        case script_kind::wait:
            if (item.value < 0) {
                fuzz_fail("a negative wait");
            }
            break;
        case script_kind::shot:
            // An empty name needs its own test, since find_first_not_of returns npos for it just
            // as it does for a plain name.
            if (item.name.empty() ||
                item.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") !=
                    std::string::npos) {
                fuzz_fail("a shot name that is not plain");
            }
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    key_script script;
    std::string error;
    // The script is given one known item first. If it started empty, a refused parse that cleared
    // it would look the same as one that left it alone.
    if (!parse_key_script("<wait 17>", script, error)) {
        fuzz_fail("the sentinel script was refused");
    }
    const std::vector<script_item> sentinel = script_items(script);
    if (!parse_key_script(text, script, error)) {
        if (error.empty() || !same_items(script_items(script), sentinel)) {
            fuzz_fail("a refused script changed the items or gave no reason");
        }
        // Only "<" can open a token, so a text without one gives no ground for refusal. This
        // includes the empty input.
        if (text.find('<') == std::string::npos) {
            fuzz_fail("a script without tokens was refused");
        }
        return 0;
    }
    const std::vector<script_item> items = script_items(script);
    for (const auto& item : items) {
        check_item(item);
    }
    // Sizes are counted, not capacities, so spare room in the containers does not matter. An input
    // of 10 bytes may hold 20. An empty input may hold nothing, so the sentinel's item must be
    // gone after a successful parse.
    const size_t held =
        script.keys.size() + script.marks.size() * sizeof(script_mark) + script.names.size();
    if (held > 2 * size) {
        fuzz_fail("the script holds more than 2 bytes per script byte");
    }
    if (text.find('<') == std::string::npos) {
        std::vector<script_item> bytes;
        for (const char c : text) {
            // Where char is signed, byte 200 would read as -56 and not match a key value of 200.
            const auto b = static_cast<unsigned char>(c);
            if (b != 9 && b != 10 && b != 13) {
                bytes.push_back({script_kind::key, b, {}});
            }
        }
        if (!same_items(items, bytes)) {
            fuzz_fail("a script without tokens is not its own bytes");
        }
    }
    // A fresh script makes sure the items compared come from the written tokens and not from the
    // earlier parse.
    key_script again;
    if (!parse_key_script(as_tokens(items), again, error) ||
        !same_items(items, script_items(again))) {
        fuzz_fail("the items written back as tokens parse differently");
    }
    return 0;
}
