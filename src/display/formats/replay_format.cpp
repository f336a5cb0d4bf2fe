/*
 * Turns recorded calls into a checked byte stream and reads that stream back, from memory or from
 * a file. A recording is a 16-byte start followed by chunks: one header, then events chunks, then
 * an end chunk if the recording was finished. The writers build payloads that replay_chunk wraps,
 * and the reader takes the fields in the same order, so both sides must change together. Opening
 * walks the whole recording once through check_recording; playing then reads it again through a
 * cursor, one chunk at a time. Event numbers and clock readings are stored as differences held in
 * a replay_coder, which must run on from chunk to chunk.
 */
#include "display/formats/replay_format.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include "display/file_system/file_system.h"

namespace {

constexpr char magic[8] = {'Z', 'A', 'N', 'T', 'I', 'K', 'R', 'P'};
constexpr size_t chunk_overhead = 13;  // kind, length, its complement, CRC-32

// Built on the first call and kept. Entry n is the remainder of the single byte n under the
// bit-reversed CRC-32 polynomial, so crc32_after can take a byte per step instead of a bit.
const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Low byte first whatever the machine's own order, so recordings can move between machines.
// get_u32 is its inverse.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

uint32_t get_u32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Unsigned LEB128: seven bits a byte, low first, the top bit set on every
// byte but the last.
void put_number(std::vector<uint8_t>& out, uint64_t value) {
    // 300 becomes 0xAC 0x02: the low seven bits with the top bit set, then 300 >> 7 = 2.
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

// Signed values as zigzag: 0, -1, 1, -2, ... become 0, 1, 2, 3, ...
void put_signed(std::vector<uint8_t>& out, int64_t value) {
    // For -3 the doubled value is -6 and flipping all its bits gives 5. The shift is done
    // unsigned, so the whole int64_t range goes through without overflow.
    const uint64_t sign = value < 0 ? ~uint64_t{0} : 0;
    put_number(out, (static_cast<uint64_t>(value) << 1) ^ sign);
}

void put_text(std::vector<uint8_t>& out, const std::string& text) {
    put_number(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

// Reads a chunk's payload; every read past its end or of an impossible
// value leaves `bad` set.
struct payload_reader {
    const uint8_t* p;
    const uint8_t* end;
    // Stays set once set, and number() then gives 0, so a caller may read several fields and test
    // it once at the end.
    bool bad = false;

    bool at_end() const { return p == end; }

    uint8_t byte() {
        if (p == end) {
            bad = true;
            return 0;
        }
        return *p++;
    }

    // Nine bytes carry 63 bits, so a tenth (shift 63) has room for one more bit only. A tenth byte
    // above 1 would overflow or run on, and counts as bad.
    uint64_t number() {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = byte();
            if (bad) {
                return 0;
            }
            if (shift == 63 && b > 1) {
                break;
            }
            value |= static_cast<uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                return value;
            }
        }
        bad = true;
        return 0;
    }

    int64_t signed_number() {
        const uint64_t v = number();
        // Undoes put_signed: 5 gives 2 ^ -1 = -3, and 4 gives 2 ^ 0 = 2.
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }

    // A count of bytes that must follow, at most `limit`.
    size_t length(size_t limit) {
        const uint64_t n = number();
        // Compared with what is left before anything is copied or p moves. A refused count comes
        // back as 0, so callers can still advance by it and stay inside the payload.
        if (n > limit || n > static_cast<uint64_t>(end - p)) {
            bad = true;
            return 0;
        }
        return static_cast<size_t>(n);
    }

    std::string text(size_t limit) {
        const size_t n = length(limit);
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        return s;
    }
};

// One event of an events chunk; false when it is impossible.
bool read_event(payload_reader& in, replay_coder& coder, replay_event& event) {
    // The byte is cast straight to replay_call below, so it is held to the range 1 to 6 first.
    const uint8_t kind = in.byte();
    if (kind < 1 || kind > 6) {
        return false;
    }
    event = replay_event{};
    event.call = static_cast<replay_call>(kind);
    const uint64_t gap = in.number();
    // A gap of at least 1 keeps event numbers strictly rising. The upper limit keeps the sum below
    // from overflowing: it is compared as a subtraction from INT64_MAX, not as an addition.
    if (gap == 0 || gap > static_cast<uint64_t>(INT64_MAX - coder.last_number)) {
        return false;
    }
    event.number = coder.last_number + static_cast<int64_t>(gap);
    switch (event.call) {
        case replay_call::clock: {
            // The clock is stored as its change since the last clock event: after 1000, a reading
            // of 1016 is stored as 16, which zigzag turns into 32. A change of 0 is refused, so a
            // clock event always means a new reading.
            const int64_t change = in.signed_number();
            const int64_t reading = coder.last_clock + change;
            if (change == 0 || reading < INT32_MIN || reading > INT32_MAX) {
                return false;
            }
            event.value = reading;
            coder.last_clock = reading;
            break;
        }
        case replay_call::poll:
            event.value = in.byte();
            if (event.value > 1) {
                return false;
            }
            break;
        case replay_call::read_key:
        case replay_call::read_line:
            event.value = in.byte();
            // Clearing the top bit keeps the time from turning negative in the cast.
            event.halted_us = static_cast<int64_t>(in.number() & 0x7FFFFFFFFFFFFFFFull);
            break;
        case replay_call::file_read:
            event.value = in.byte();
            if (event.value > 2) {
                return false;
            }
            event.name = in.text(255);
            {
                // The limit and the bytes left are both checked before the copy; after a bad
                // length n is 0 and the event's bytes stay empty.
                const size_t n = in.length(max_recorded_file);
                event.bytes.assign(in.p, in.p + n);
                in.p += n;
            }
            break;
        case replay_call::game_score:
            event.value = in.signed_number();
            if (event.value < INT32_MIN || event.value > INT32_MAX) {
                return false;
            }
            break;
    }
    coder.last_number = event.number;
    // The one test for all the reads above. A caller must stop at false, because the coder may
    // already have moved on.
    return !in.bad;
}

std::string byte_at(size_t offset) {
    return "at byte " + std::to_string(offset);
}

}  // namespace

namespace {

// The CRC-32 of bytes that follow those whose CRC-32 is crc.
uint32_t crc32_after(uint32_t crc, const uint8_t* data, size_t size) {
    const auto& table = crc_table();
    // The final complement of one call is undone here by the next, so the CRC of two joined pieces
    // can be had by passing the first piece's CRC along with the second piece.
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

}  // namespace

uint32_t crc32_of(const uint8_t* data, size_t size) {
    return crc32_after(0, data, size);
}

// Eight bytes of magic, four of version, then the CRC of those twelve, taken before it is itself
// appended.
std::vector<uint8_t> replay_file_start() {
    std::vector<uint8_t> out(magic, magic + sizeof magic);
    put_u32(out, replay_format_version);
    put_u32(out, crc32_of(out.data(), out.size()));
    return out;
}

// The length is followed by its complement so that a reader can reject a damaged length before
// using it to find the CRC. The CRC covers kind, both lengths and payload. Five bytes of payload
// make a chunk of 18. The payload must not exceed max_replay_chunk, or read_chunk refuses it.
std::vector<uint8_t> replay_chunk(char kind, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out;
    out.reserve(payload.size() + chunk_overhead);
    out.push_back(static_cast<uint8_t>(kind));
    const auto length = static_cast<uint32_t>(payload.size());
    put_u32(out, length);
    put_u32(out, ~length);
    out.insert(out.end(), payload.begin(), payload.end());
    put_u32(out, crc32_of(out.data(), out.size()));
    return out;
}

// The reader takes a version text of at most 255 bytes.
std::vector<uint8_t> header_payload(const replay_header& header) {
    std::vector<uint8_t> out;
    put_text(out, header.game_version);
    put_signed(out, header.started);
    return out;
}

// Starts a payload for append_event to add to. `covered` must not be less than that of an earlier
// chunk, nor than the number of the last event appended to this one. The coder is deliberately not
// reset here.
void begin_events_payload(std::vector<uint8_t>& payload, int64_t covered) {
    payload.clear();
    put_number(payload, static_cast<uint64_t>(covered));
}

// Event numbers must rise from call to call and a clock event must differ from the last one, since
// read_event refuses a zero difference. With the last number 10, event 13 is stored as 3.
void append_event(std::vector<uint8_t>& payload, replay_coder& coder, const replay_event& event) {
    payload.push_back(static_cast<uint8_t>(event.call));
    put_number(payload, static_cast<uint64_t>(event.number - coder.last_number));
    coder.last_number = event.number;
    switch (event.call) {
        case replay_call::clock:
            put_signed(payload, event.value - coder.last_clock);
            coder.last_clock = event.value;
            break;
        case replay_call::poll:
            payload.push_back(static_cast<uint8_t>(event.value));
            break;
        case replay_call::read_key:
        case replay_call::read_line:
            payload.push_back(static_cast<uint8_t>(event.value));
            put_number(payload, static_cast<uint64_t>(event.halted_us));
            break;
        case replay_call::file_read:
            payload.push_back(static_cast<uint8_t>(event.value));
            put_text(payload, event.name);
            put_number(payload, event.bytes.size());
            payload.insert(payload.end(), event.bytes.begin(), event.bytes.end());
            break;
        case replay_call::game_score:
            put_signed(payload, event.value);
            break;
    }
}

// The reader accepts an end number of 0, or one not below the last covered number, and a status
// from 0 to 255.
std::vector<uint8_t> end_payload(int64_t end_number, int status) {
    std::vector<uint8_t> out;
    put_number(out, static_cast<uint64_t>(end_number));
    put_signed(out, status);
    return out;
}

namespace {

// Uses the 64-bit seeks, because the long that fseek takes has only 32 bits on Windows.
bool seek_stream(std::FILE* file, uint64_t at) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<__int64>(at), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0;
#endif
}

// The length of an open file, from its end.
bool stream_size(std::FILE* file, int64_t& size) {
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0) {
        return false;
    }
    size = _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0) {
        return false;
    }
    size = ftello(file);
#endif
    // The tell calls give -1 on failure. The stream is left at its end, which does not matter
    // because read_source seeks before each read.
    return size >= 0;
}

// Up to n bytes of the recording from byte `at`; how many there were.
size_t read_source(const replay_source& source, uint64_t at, uint8_t* out, size_t n) {
    // Tested first, so that the subtraction below cannot wrap round. The size is the one found at
    // opening; bytes added to the file later are not read.
    if (at >= source.size) {
        return 0;
    }
    if (n > source.size - at) {
        n = static_cast<size_t>(source.size - at);
    }
    if (source.bytes) {
        std::memcpy(out, source.bytes->data() + at, n);
        return n;
    }
    if (!source.file || !seek_stream(source.file.get(), at)) {
        return 0;
    }
    return std::fread(out, 1, n, source.file.get());
}

// A cut chunk runs past the end of the source and leaves what precedes it playable; the two bad
// states mean damage.
enum class chunk_state { whole, cut, bad_length, bad_check };

// The chunk at byte `at`: its kind and payload, checked.
chunk_state read_chunk(const replay_source& source, uint64_t at, char& kind,
                       std::vector<uint8_t>& payload) {
    uint8_t head[9];
    if (read_source(source, at, head, sizeof head) < sizeof head) {
        return chunk_state::cut;
    }
    kind = static_cast<char>(head[0]);
    const uint32_t length = get_u32(head + 1);
    // Both tests come before the payload is sized, so a damaged length cannot ask for a huge
    // allocation.
    if (get_u32(head + 5) != ~length || length > max_replay_chunk) {
        return chunk_state::bad_length;
    }
    if (source.size - at < chunk_overhead + length) {
        return chunk_state::cut;
    }
    // Payload and CRC are fetched in one read; the four extra bytes are dropped again once the CRC
    // is taken out.
    payload.resize(length + size_t{4});
    if (read_source(source, at + sizeof head, payload.data(), payload.size()) < payload.size()) {
        return chunk_state::cut;
    }
    const uint32_t check = get_u32(payload.data() + length);
    payload.resize(length);
    // The CRC of the nine head bytes is carried on over the payload, which saves joining the two.
    if (check != crc32_after(crc32_of(head, sizeof head), payload.data(), length)) {
        return chunk_state::bad_check;
    }
    return chunk_state::whole;
}

// The first 16 bytes, then every chunk, as docs/replay.md says.
replay_reading check_recording(replay_recording& recording, std::string& problem,
                               const replay_visitor& visit) {
    const replay_source& source = recording.source;
    if (source.size == 0) {
        problem = "an empty file, not a recording";
        return replay_reading::empty;
    }
    uint8_t start[replay_file_start_size] = {};
    const size_t got = read_source(source, 0, start, sizeof start);
    // Only the bytes that exist are compared, so a file holding just "ZANTI" is reported as a
    // recording cut short and not as some other kind of file.
    const size_t magic_seen = got < sizeof magic ? got : sizeof magic;
    if (std::memcmp(start, magic, magic_seen) != 0) {
        problem = "not a zantik recording";
        return replay_reading::not_a_recording;
    }
    if (got < replay_file_start_size) {
        problem = "cut short inside its first 16 bytes: nothing to play";
        return replay_reading::damaged;
    }
    // Checked before the version is looked at; otherwise a damaged version number could pass for a
    // newer format.
    if (get_u32(start + 12) != crc32_of(start, 12)) {
        problem = "damaged: the check of its first 16 bytes does not match";
        return replay_reading::damaged;
    }
    recording.format = get_u32(start + 8);
    if (recording.format > replay_format_version) {
        problem = "made by a newer zantik (recording format " + std::to_string(recording.format) +
                  "; this one plays format " + std::to_string(replay_format_version) + ")";
        return replay_reading::newer;
    }
    if (recording.format == 0) {
        problem = "damaged: recording format 0";
        return replay_reading::damaged;
    }

    // One coder for the whole walk, as the differences in one events chunk start from the last
    // event of the chunk before.
    replay_coder coder;
    bool have_header = false;
    uint64_t at = replay_file_start_size;
    recording.readable_bytes = at;
    std::vector<uint8_t> payload;
    replay_event event;
    while (at < source.size) {
        if (recording.ended) {
            problem = "damaged: bytes after its end " + byte_at(at);
            return replay_reading::damaged;
        }
        char kind = 0;
        const chunk_state state = read_chunk(source, at, kind, payload);
        // Not damage in itself: the chunks before it still count, and the outcome is decided after
        // the loop.
        if (state == chunk_state::cut) {
            break;
        }
        if (state == chunk_state::bad_length) {
            problem = "damaged: a chunk's length " + byte_at(at + 1);
            return replay_reading::damaged;
        }
        if (state == chunk_state::bad_check) {
            problem = "damaged: the chunk " + byte_at(at) + " fails its check";
            return replay_reading::damaged;
        }
        payload_reader in{payload.data(), payload.data() + payload.size()};
        const bool first = !have_header;
        // One comparison catches both faults: a first chunk that is not 'H', and an 'H' that is
        // not first.
        if (first != (kind == 'H')) {
            problem =
                "damaged: " + std::string(first ? "no header chunk first" : "a second header") +
                " " + byte_at(at);
            return replay_reading::damaged;
        }
        if (kind == 'H') {
            recording.header.game_version = in.text(255);
            recording.header.started = in.signed_number();
            have_header = true;
        } else if (kind == 'E') {
            const uint64_t covered = in.number();
            while (!in.bad && !in.at_end()) {
                if (!read_event(in, coder, event)) {
                    in.bad = true;
                    break;
                }
                ++recording.events;
                // The visitor is called as events are decoded, before the covered number is
                // checked, so it may have seen events of a recording that is then refused.
                if (visit) {
                    visit(event);
                }
            }
            // The covered number may go beyond the last event but never back: events 4 and 9 go
            // with 12, not with 8.
            if (covered < static_cast<uint64_t>(recording.covered) ||
                covered < static_cast<uint64_t>(coder.last_number) || covered > INT64_MAX) {
                in.bad = true;
            }
            recording.covered = static_cast<int64_t>(covered);
        } else if (kind == 'Z') {
            const uint64_t end = in.number();
            const int64_t status = in.signed_number();
            if ((end != 0 && end < static_cast<uint64_t>(recording.covered)) || end > INT64_MAX ||
                status < 0 || status > 255) {
                in.bad = true;
            }
            recording.ended = true;
            recording.end_number = static_cast<int64_t>(end);
            recording.end_status = static_cast<int>(status);
        } else {
            in.bad = true;
        }
        // Bytes left over after the known fields are refused too, as is an unknown kind.
        if (in.bad || !in.at_end()) {
            problem = "damaged: the chunk " + byte_at(at) + " holds impossible values";
            return replay_reading::damaged;
        }
        // Moves on only after the chunk has passed all its checks, so readable_bytes marks the end
        // of the last good chunk, where playing stops.
        at += chunk_overhead + payload.size();
        recording.readable_bytes = at;
    }
    if (!have_header) {
        problem = "cut short before its header: nothing to play";
        return replay_reading::damaged;
    }
    if (!recording.ended) {
        problem = "cut short " + byte_at(recording.readable_bytes);
        return replay_reading::cut_short;
    }
    return replay_reading::complete;
}

// The check, with memory running out told as a problem of the file.
replay_reading checked(replay_recording& recording, std::string& problem,
                       const replay_visitor& visit) {
    try {
        return check_recording(recording, problem, visit);
    } catch (const std::bad_alloc&) {
        problem = "too large to read in the memory this process may use";
        return replay_reading::damaged;
    }
}

}  // namespace

replay_reading decode_recording(const uint8_t* data, size_t size, replay_recording& recording,
                                std::string& problem, const replay_visitor& visit) {
    recording = replay_recording{};
    // The bytes are copied, so the caller's buffer need not outlive the recording.
    recording.source.bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    recording.source.size = size;
    const replay_reading reading = checked(recording, problem, visit);
    // Only a complete or cut recording can be played; for other results the source is let go.
    if (reading != replay_reading::complete && reading != replay_reading::cut_short) {
        recording.source = replay_source{};
    }
    return reading;
}

replay_reading open_recording(const std::string& path, replay_recording& recording,
                              std::string& problem, const replay_visitor& visit,
                              const std::string& shown_as) {
    recording = replay_recording{};
    const path_kind kind = kind_of_path(path);
    if (kind == path_kind::other) {
        problem = "cannot open " + path + ": not a regular file";
        return replay_reading::unreadable;
    }
    std::FILE* file = kind == path_kind::regular ? open_regular_file(path) : nullptr;
    if (file == nullptr) {
        // errno is saved before the message is built, as building it could change errno. ENOENT
        // stands in when kind_of_path left no reason.
        const int why = kind == path_kind::regular ? errno : (errno != 0 ? errno : ENOENT);
        problem = why == EINVAL ? "cannot open " + path + ": not a regular file"
                                : "cannot open " + path + ": " + std::strerror(why);
        return replay_reading::unreadable;
    }
    // Copies of the recording share this one stream, which closes when the last of them lets go.
    recording.source.file.reset(file, [](std::FILE* f) { std::fclose(f); });
    int64_t size = 0;
    if (!stream_size(file, size)) {
        problem = "cannot read " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
        recording.source = replay_source{};
        return replay_reading::unreadable;
    }
    recording.source.size = static_cast<uint64_t>(size);
    const replay_reading reading = checked(recording, problem, visit);
    if (reading != replay_reading::complete && reading != replay_reading::cut_short) {
        recording.source = replay_source{};
        // Only refusals get the name in front; the message for a cut recording goes out without
        // it.
        problem = (shown_as.empty() ? path : shown_as) + ": " + problem;
    }
    return reading;
}

// Gives the next event in order, loading chunks as needed. False with `problem` untouched is the
// normal end; false with it set is a failure. `problem` is not cleared here, so the caller should
// pass it empty.
bool next_replay_event(const replay_recording& recording, replay_cursor& cursor,
                       replay_event& event, std::string& problem) {
    for (;;) {
        if (cursor.position < cursor.payload.size()) {
            payload_reader in{cursor.payload.data() + cursor.position,
                              cursor.payload.data() + cursor.payload.size()};
            if (!read_event(in, cursor.coder, event)) {
                problem = "the file changed while it played";
                return false;
            }
            cursor.position = static_cast<size_t>(in.p - cursor.payload.data());
            return true;
        }
        if (cursor.next_chunk >= recording.readable_bytes) {
            return false;
        }
        char kind = 0;
        const uint64_t at = cursor.next_chunk;
        cursor.payload.clear();
        cursor.position = 0;
        // The chunks up to readable_bytes were whole when the recording was opened, so any other
        // state now is put down to a changed file.
        if (read_chunk(recording.source, at, kind, cursor.payload) != chunk_state::whole) {
            problem = "the file changed while it played";
            return false;
        }
        // Worked out before the payload may be cleared below, since it needs the payload's size.
        cursor.next_chunk = at + chunk_overhead + cursor.payload.size();
        if (kind == 'E') {
            payload_reader in{cursor.payload.data(), cursor.payload.data() + cursor.payload.size()};
            in.number();  // the calls covered, known from the check
            // An events chunk without events leaves the position at the payload's end, and the
            // loop goes on to the next chunk.
            cursor.position = static_cast<size_t>(in.p - cursor.payload.data());
        } else {
            // Header and end chunks hold no events; emptying the payload sends the loop on.
            cursor.payload.clear();
        }
    }
}

// Holds all events in memory at once. A failed read ends the list early, and its reason is not
// passed on.
std::vector<replay_event> all_replay_events(const replay_recording& recording) {
    std::vector<replay_event> events;
    replay_cursor cursor;
    replay_event event;
    std::string problem;
    while (next_replay_event(recording, cursor, event, problem)) {
        events.push_back(event);
    }
    return events;
}

std::string escaped_text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 128 up would be negative and count as below 32. As
        // unsigned they pass through unchanged, which keeps UTF-8 text whole.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            static const char digits[] = "0123456789abcdef";
            // A newline becomes the four characters \x0a. A backslash in the text is left as it
            // is, so the result is for showing and cannot be turned back with certainty.
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}
