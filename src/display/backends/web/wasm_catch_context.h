// Included first in every file of the browser build (web_toolchain.cmake).
//
// A catch in WebAssembly exceptions hands the exception's place in its
// function to the unwinder through __wasm_lpad_context. The unwinder keeps
// one per thread; this compiler writes it as a plain global unless the
// file declares it thread-local, so on the game's worker thread every
// catch read an empty context, matched nothing and passed the exception
// on (a program_stop then ended the worker instead of the game). The
// declaration, kept by the one function that takes its address, makes
// every catch of the file write the thread's own.
#pragma once

struct wasm_catch_context {
    int catch_index;
    void* catch_table;
    int selector;
};
extern "C" thread_local wasm_catch_context __wasm_lpad_context;

[[maybe_unused]] __attribute__((used)) static void* wasm_catch_context_in_use() {
    return &__wasm_lpad_context;
}
