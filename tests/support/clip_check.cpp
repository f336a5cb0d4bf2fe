/*
 * Reduces a replay and a GIF to lists of screen checksums and matches them by time.
 * screens_at_moments runs the headless replay and stores a CRC of pixels and colours at 20 ms
 * steps; read_clip redraws the GIF frame by frame on one canvas and stores the same kind of CRC
 * with a start and a delay. expect_clip_shows walks both lists together. The same from_ns must go
 * to all three, because a moment's time is worked out from its index in the list.
 */
#include "clip_check.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "display/formats/png/png_write.h"
#include "display/platform/machine.h"
#include "test_support.h"

namespace {

// A screen and its 8-bit colours, as one CRC.
uint32_t crc_of(const std::vector<uint8_t>& pixels, const uint8_t* rgb_768) {
    // The colours are hashed along with the indices, so a wrong palette shows up even where the
    // indices agree. Working on a copy leaves the caller's canvas as it was for the next frame.
    std::vector<uint8_t> bytes = pixels;
    bytes.insert(bytes.end(), rgb_768, rgb_768 + 768);
    return crc32_of(bytes.data(), bytes.size());
}

}  // namespace

// The headless runner's options to replay the recording in folder; with
// a GIF of from_ns to to_ns when gif names one.
headless_options replay_options(const std::string& folder, const replay_recording& recording,
                                const std::string& gif, int64_t from_ns, int64_t to_ns) {
    headless_options options;
    options.dir = folder;
    options.replay = true;
    options.recording = recording;
    options.recording_name = "run.zrp";
    options.gif_path = gif;
    options.gif_from_ns = from_ns;
    options.gif_to_ns = to_ns;
    return options;
}

// The replay looks at the screen at each moment from from_ns on, before
// to_ns: as it stands when the run's own time first reaches the moment.
moments screens_at_moments(const std::string& folder, const replay_recording& recording,
                           int64_t from_ns, int64_t to_ns, const std::string& art) {
    moments seen;
    int64_t next = from_ns;
    headless_options options = replay_options(folder, recording);
    options.art_dir = art;
    options.on_moment = [&](int64_t now) {
        // Set ahead of the early return, so end_ns goes on following the run after the last wanted
        // moment is taken.
        seen.end_ns = now;
        if (now < next || next >= to_ns) {
            return;
        }
        std::vector<uint8_t> pixels(screen_size);
        uint8_t registers[768];
        uint8_t rgb[768];
        copy_screen(pixels.data());
        copy_registers(registers);
        registers_to_rgb8(registers, rgb);
        // One call can pass several moments: with next at 20 ms and now at 65 ms, the same CRC is
        // stored for 20, 40 and 60 ms. That keeps screens[k] at from_ns + k * moment_ns, as
        // expect_clip_shows assumes.
        for (const uint32_t crc = crc_of(pixels, rgb); next <= now && next < to_ns;
             next += moment_ns) {
            seen.screens.push_back(crc);
        }
    };
    run_headless(options);
    return seen;
}

// The frames as a viewer shows them; empty when the file is no 320 x 200
// GIF of 256 colours.
std::vector<shown_frame> read_clip(const std::string& path, int64_t from_ns) {
    std::vector<shown_frame> shown;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return shown;
    }
    if (DGifSlurp(gif) != GIF_OK || gif->SWidth != 320 || gif->SHeight != 200) {
        ADD_FAILURE() << path << " is no 320 x 200 GIF";
        DGifCloseFile(gif, &error);
        return shown;
    }
    // Kept from frame to frame, since a frame may cover only part of the screen and leaves the
    // rest standing.
    std::vector<uint8_t> canvas(screen_size, 0);
    int64_t at = from_ns;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        GraphicsControlBlock control{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "frame " << i;
        EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << "frame " << i;
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR) << "frame " << i;
        // Must come before the copy: the canvas index and the loop over 256 colours below have no
        // range checks of their own.
        if (map == nullptr || map->ColorCount != 256 || d.Interlace || d.Left < 0 || d.Top < 0 ||
            d.Left + d.Width > 320 || d.Top + d.Height > 200) {
            ADD_FAILURE() << "frame " << i << " has no 256 colours or lies off the screen";
            break;
        }
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                canvas[static_cast<size_t>(d.Top + y) * 320 + d.Left + x] =
                    image.RasterBits[static_cast<size_t>(y) * d.Width + x];
            }
        }
        uint8_t rgb[768];
        for (int c = 0; c < 256; ++c) {
            rgb[3 * c] = map->Colors[c].Red;
            rgb[3 * c + 1] = map->Colors[c].Green;
            rgb[3 * c + 2] = map->Colors[c].Blue;
        }
        // GIF delays count hundredths of a second, so a DelayTime of 2 becomes 20,000,000 ns,
        // exactly one moment_ns.
        shown.push_back({at, int64_t{control.DelayTime} * 10'000'000, crc_of(canvas, rgb)});
        at += shown.back().delay_ns;
    }
    DGifCloseFile(gif, &error);
    return shown;
}

// Every moment's screen is the frame shown then; the clip lasts to the
// last moment's end and no further.
void expect_clip_shows(const std::vector<shown_frame>& shown, const moments& seen, int64_t from_ns,
                       const std::string& name) {
    ASSERT_FALSE(shown.empty()) << name;
    ASSERT_FALSE(seen.screens.empty()) << name;
    size_t frame = 0;
    size_t wrong = 0;
    for (size_t k = 0; k < seen.screens.size(); ++k) {
        const int64_t moment = from_ns + static_cast<int64_t>(k) * moment_ns;
        // Moments rise with k, so frame never needs to go back. It stops at the last frame that
        // has started by this moment.
        while (frame + 1 < shown.size() && shown[frame + 1].start_ns <= moment) {
            ++frame;
        }
        ASSERT_LT(moment, shown[frame].start_ns + shown[frame].delay_ns)
            << name << ": the clip ends before the moment at " << moment / 1'000'000 << " ms";
        // Every mismatch is counted, but only the first five are reported one by one.
        if (shown[frame].screen != seen.screens[k] && wrong++ < 5) {
            ADD_FAILURE() << name << ": at " << moment / 1'000'000 << " ms the clip shows frame "
                          << frame << ", another screen than the replay's";
        }
    }
    EXPECT_EQ(wrong, 0u) << name;
    const int64_t clip_end = shown.back().start_ns + shown.back().delay_ns;
    // With from_ns 0 and three screens the last moment is 40 ms, so the clip must end after 40 ms
    // (the ASSERT_LT above) and by 60 ms.
    const int64_t last_moment = from_ns + static_cast<int64_t>(seen.screens.size() - 1) * moment_ns;
    EXPECT_LE(clip_end, last_moment + moment_ns) << name;
}
