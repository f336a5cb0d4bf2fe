// The top ten shared by the browser's tabs: each tab has its own copy of
// the stored files, so a save takes, besides the folder's lock, the site's
// lock of every tab (the page's zantik_storage, on the page's thread),
// which first reads in what another tab stored and at the end stores this
// tab's files. The game's save then merges into the files it reads, as
// copies of the game sharing a folder do.
#include <emscripten.h>

#include "display/backends/web/web_state.h"

namespace {

bool try_lock_files() {
    return MAIN_THREAD_EM_ASM_INT({ return zantik_storage.try_lock(); }) != 0;
}

void release_files() {
    MAIN_THREAD_EM_ASM({ zantik_storage.release(); });
}

}  // namespace

shared_folder_lock web_files_lock() {
    return {try_lock_files, release_files};
}
