/*
 * Tests both standard streams first, attaches to the parent's console only if one of them leads
 * nowhere, and reopens just that one on it.
 */
#include "display/backends/sdl/parent_console.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

namespace {

// A handle that is neither null nor invalid can still be unusable, which the file type then shows.
bool leads_somewhere(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void answer_in_the_parent_console() {
    const bool output = leads_somewhere(STD_OUTPUT_HANDLE);
    const bool errors = leads_somewhere(STD_ERROR_HANDLE);
    // AttachConsole returns 0 when, for instance, the parent has no console; the streams then stay
    // as they are.
    if ((output && errors) || AttachConsole(ATTACH_PARENT_PROCESS) == 0)
        return;
    // A stream that cannot be reopened stays as it was: leading nowhere.
    if (!output && std::freopen("CONOUT$", "w", stdout) == nullptr)
        return;
    if (!errors && std::freopen("CONOUT$", "w", stderr) == nullptr)
        return;
}

#else

void answer_in_the_parent_console() {}

#endif
