// The state the page's thread and the game's worker thread share
// (web_state.h), in a file of its own: every other file of the browser's
// back end reaches it here.
#include "display/backends/web/web_state.h"

web_state& web() {
    static web_state state;
    return state;
}
