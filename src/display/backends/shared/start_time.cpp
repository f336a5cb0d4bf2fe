/*
 * Reads a decimal number, refusing empty text, signs and spaces.
 */
#include "display/backends/shared/start_time.h"

bool read_start_time(const char* text, int64_t& seconds) {
    if (*text == '\0')
        return false;
    int64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + (*c - '0');
        // Checked after each digit, so value cannot overflow however long the text.
        if (value > 0x7FFFFFFF)
            return false;
    }
    seconds = value;
    return true;
}
