// The browser edition formats no floating-point number, so its snprintf
// is the C library's integer-only one: the full one, with the floating-
// point conversions, is some 6 KB of the download. The link
// (-Wl,--wrap=snprintf) sends every call here, the C++ library's too.
#include <cstdarg>
#include <cstddef>

extern "C" int vsniprintf(char* text, size_t size, const char* format, va_list arguments);

extern "C" int __wrap_snprintf(char* text, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = vsniprintf(text, size, format, arguments);
    va_end(arguments);
    return length;
}
