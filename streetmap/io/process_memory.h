#pragma once
// How the program's heap hands out memory. A run of streetmap is short and
// holds a few blocks of some hundred KB (an input, the tables, an output):
// each page the system gives anew costs about a microsecond to fault in and
// clear, more than the work done on it.

namespace streetmap {

// Takes every block from the one heap and keeps what is freed there, so
// that a block freed (an input read) is used again by a later one (the
// output), instead of each large block being mapped and unmapped on its
// own. Call once, before the large blocks of the run.
void KeepFreedMemory();

}  // namespace streetmap
