// fade_palette on any bytes as the palette file. A fade in runs 101 full
// register loads from black to the file's intensities (low byte of each
// word, the registers keeping its low 6 bits; a word the file does not
// hold in full gives 0); a fade out runs 101 loads back to black.
#include <array>
#include <cstdint>

#include "display/backends/headless/headless.h"
#include "display/platform/machine.h"
#include "display/screens/pictures.h"
#include "fuzz_support.h"

namespace {

FUZZ_CHECKING std::array<uint8_t, 768> registers_now() {
    std::array<uint8_t, 768> block{};
    copy_registers(block.data());
    return block;
}

FUZZ_CHECKING void check_fade(int direction, const std::array<uint8_t, 768>& target) {
    int loads = 0;
    std::array<uint8_t, 768> first{};
    set_register_load_observer([&] {
        if (loads++ == 0) {
            first = registers_now();
        }
    });
    fade_palette("fuzz.pal", direction);
    set_register_load_observer(nullptr);
    if (loads != 101) {
        fuzz_fail("a fade is not 101 register loads");
    }
    const std::array<uint8_t, 768> zero{};
    const auto& start = direction > 0 ? zero : target;
    const auto& end = direction > 0 ? target : zero;
    if (first != start || registers_now() != end) {
        fuzz_fail("a fade does not run between black and the file's colours");
    }
}

FUZZ_CHECKING std::array<uint8_t, 768> file_intensities(const uint8_t* data, size_t size) {
    std::array<uint8_t, 768> target{};
    for (size_t i = 0; i < target.size() && 2 * i + 1 < size; ++i) {
        target[i] = data[2 * i] & 63;
    }
    return target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_folder();
    write_fuzz_file("fuzz.pal", data, size);
    const std::array<uint8_t, 768> target = file_intensities(data, size);
    check_fade(+1, target);
    check_fade(-1, target);
    return 0;
}
