#pragma once
// The help texts of streetmap and its commands, in the form of ogrinfo and
// git: a usage line that names every argument and option value for what it
// is (MAP, OUT.png, N, SRS), then the arguments and options in columns.
// And the check that tells an option spelt as ogr2ogr spells it (-t_srs),
// or a near miss of a long one (--widht), with the option meant.

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace streetmap {

// Gives the program, and every command added after, the help texts and
// the wording of the -h,--help flag.
void UseStreetmapHelp(CLI::App& program);

// The first of `words` (the command line after the command's name, up to
// "--") that is no option of `command`, as "unknown option '-lco'", or
// with the option it names, "unknown option '-t_srs'; did you mean
// --t-srs?"; empty when there is none, or when the words ask for the
// help, which the parser then gives.
std::string MisspeltOption(const CLI::App& command, const std::vector<std::string>& words);

}  // namespace streetmap
