// Where the window program's --help and --version (and a bad option's
// line) are read: a Windows program of the window kind has no console of
// its own, so it answers in the console it was started from.
#pragma once

// On Windows, a standard output or error that leads nowhere is given the
// console of the process that started the program (a command prompt),
// where there is one; output sent to a file or a pipe stays there. Nothing
// on other systems, whose programs always have their standard streams.
void answer_in_the_parent_console();
