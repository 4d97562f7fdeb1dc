#pragma once
// Modules that the program opens at run time (the drawing and GIS code,
// whose libraries are too large to load at every start): they live in
// ../libexec/streetmap/ from the program's own directory.

#include <string>

namespace streetmap {

// Opens the module of that file name with the dlopen flags given (once per
// process; a second open is the same handle) and gives the address of its
// entry function; null with the reason in `error` when it cannot be had.
void* ProgramModuleEntry(const char* fileName, const char* entryName, int openFlags,
                         std::string& error);

}  // namespace streetmap
