#pragma once
// One map held in memory, read from a street file or a street text file,
// as every streetmap subcommand sees it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/address_record.h"
#include "common/street_tables.h"
#include "streetmap/check/diagnostics.h"
#include "streetmap/check/street_text_encoding.h"

namespace streetmap {

enum class MapSourceKind { streetFile, streetText };

struct StreetMap {
  MapSourceKind source = MapSourceKind::streetFile;
  std::string headerText;  // of a street file: its header text as read
  // The tables are large (about 100 KB) and live on the heap.
  std::unique_ptr<street::SegmentTable> segments;
  std::unique_ptr<street::NameTable> names;
  street::MapInfo info{};
  // One record per segment when the map carries address information
  // (a street file with a tail, a street text file: always, blank records
  // for lines without an address part); empty otherwise.
  std::vector<street::AddressRecord> addresses;
  // For a street text input: the line number of each segment's line.
  std::vector<int> lineNumbers;

  int SegmentCount() const { return segments->lastSegment + 1; }
  int NameCount() const { return names->lastName + 1; }
};

// What becomes of the lines of a street text past the 4001-segment or the
// 1501-name limit, which mapgen leaves out: an error that refuses the
// text, or a warning when the cut is taken on purpose (build --truncate).
enum class LimitCut { refuse, take };

// Whether a reading also looks for what makes addresses unfindable
// (address_faults.h), as warnings after the whole-map faults of each
// segment: check does, the commands that only use the map do not.
enum class AddressChecks { skip, run };

// A fresh map with empty tables (both last indexes -1) and the default
// map information.
StreetMap EmptyStreetMap();

// Reads a street text file's bytes with mapgen's rules into a map, with
// the map information file's bytes when given (std::nullopt: the defaults).
// Every problem found goes to `report` (errors are what mapgen refuses,
// warnings what it accepts but changes or drops; lines past a limit as
// `cut` says). Both files are first converted as `encoding` says, the
// errors of the conversion and its warning in line order with the rest.
// The map is usable only when no error was reported.
StreetMap ReadStreetTextMap(std::string_view streetText, const std::string& textFileName,
                            const std::optional<std::string_view>& mapInfoText,
                            const std::string& mapInfoFileName, DiagnosticList& report,
                            LimitCut cut = LimitCut::refuse, const StreetTextEncoding& encoding = {},
                            AddressChecks addressChecks = AddressChecks::skip);

// The same for a text handed over whole: its bytes are freed as soon as
// its lines are read, so that the whole-map checks and what follows take
// that memory instead of pages the system has to clear anew. The map
// information text must be bytes of its own, not a part of this one.
StreetMap ReadOwnedStreetTextMap(std::string streetText, const std::string& textFileName,
                                 const std::optional<std::string_view>& mapInfoText,
                                 const std::string& mapInfoFileName, DiagnosticList& report,
                                 LimitCut cut = LimitCut::refuse, const StreetTextEncoding& encoding = {},
                                 AddressChecks addressChecks = AddressChecks::skip);

// Reads a street file's bytes (version 1.0 or 2.0) into a map, the address
// tail included. Errors are what mapdump refuses; warnings what it changes.
StreetMap ReadStreetFileMap(std::string_view bytes, const std::string& fileName,
                            DiagnosticList& report, AddressChecks addressChecks = AddressChecks::skip);

// Whether the bytes begin as a street file: the text of their first 100
// bytes up to a zero byte begins with the word "Street", as the header
// text of every street file does. Nothing else tells a street file.
bool IsStreetFile(std::string_view bytes);

// Either of the two: a street file when IsStreetFile, every other file as
// a street text, so that a command takes both kinds. A GIS file
// (GisFileKind) is refused with one error that names it, by each of the
// three readers. `cut` and `encoding` are those of a street text.
StreetMap ReadMapInput(std::string_view bytes, const std::string& fileName,
                       const std::optional<std::string_view>& mapInfoText,
                       const std::string& mapInfoFileName, DiagnosticList& report,
                       LimitCut cut = LimitCut::refuse, const StreetTextEncoding& encoding = {},
                       AddressChecks addressChecks = AddressChecks::skip);
// The same with the bytes handed over; a street text's are freed as
// ReadOwnedStreetTextMap frees them.
StreetMap ReadOwnedMapInput(std::string bytes, const std::string& fileName,
                            const std::optional<std::string_view>& mapInfoText,
                            const std::string& mapInfoFileName, DiagnosticList& report,
                            LimitCut cut = LimitCut::refuse, const StreetTextEncoding& encoding = {},
                            AddressChecks addressChecks = AddressChecks::skip);

}  // namespace streetmap
