// Two calls of emscripten's runtime that its table of the calls a thread
// may hand to the page's thread names, so that the link keeps them with
// the WebGL and canvas code behind them (some 10 KB of script). The game
// draws through its own canvas in the page and never makes them; here they
// answer "not supported" (EMSCRIPTEN_RESULT_NOT_SUPPORTED, no context).
// Their own lists of what they need go too.
mergeInto(LibraryManager.library, {
  emscripten_webgl_create_context__deps: [],
  emscripten_webgl_create_context: function() { return 0; },
  emscripten_set_canvas_element_size__deps: [],
  emscripten_set_canvas_element_size: function() { return -1; },
});
