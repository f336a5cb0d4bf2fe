// The game's entry routine: plays games until End or "X", and returns after
// the text display has been set again. A back end's main calls it on the
// game's thread.
#pragma once

void zantik_main();
