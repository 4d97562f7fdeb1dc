// The words of a refused import: what FeaturesToMap counted, as lines for
// the user.

#include <string>
#include <vector>

#include "common/street_tables.h"
#include "streetmap/gis/feature_mapping.h"

namespace streetmap {
namespace {

// "1 feature", "3 features".
std::string Count(int count, const std::string& what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

std::string Features(int count) { return Count(count, "feature"); }

// The heading of each kind of fault, after its count of features.
const char* const kFaultHeadings[kFaultKindCount] = {
    "not a line",                                     // geometry
    "with a coordinate outside -32768..32767",        // coordinate
    "with a name that does not fit",                  // name
    "with a name_index that is not a whole number",   // nameIndex
    "with a class that does not fit",                 // classValue
    "with an address field that does not fit",        // address
};

// What leaves the features that are not lines out.
std::string GeometryAdvice(const ImportOutcome& outcome, bool offerFilter) {
  std::string kinds;
  for (const GeometryCount& kind : outcome.otherGeometries) {
    kinds += (kinds.empty() ? "" : ", ") + std::to_string(kind.count) + " " + kind.name;
  }
  std::string advice = " (" + kinds + "): --lines-only skips them";
  if (offerFilter) advice += ", or --where \"" + std::string(kLinesOnlyFilter) + "\" leaves them out";
  return advice;
}

}  // namespace

std::vector<std::string> FaultReport(const ImportOutcome& outcome, bool offerFilter) {
  std::vector<std::string> lines;
  const bool overSegments = outcome.segmentsNeeded > street::kSegmentCapacity;
  const bool overNames = outcome.namesNeeded > street::kNameCapacity;
  int faultCount = 0;
  for (const FaultGroup& group : outcome.faults) faultCount += group.count;
  // One fault alone, or a refused transform, reads as one line.
  if (outcome.refusal.empty() || (faultCount <= 1 && !overSegments && !overNames)) {
    if (!outcome.refusal.empty()) lines.push_back(outcome.refusal);
    return lines;
  }
  for (int kind = 0; kind < kFaultKindCount; ++kind) {
    const FaultGroup& group = outcome.faults[kind];
    if (group.count == 0) continue;
    std::string heading = Features(group.count) + " " + kFaultHeadings[kind];
    if (kind == static_cast<int>(FaultKind::geometry)) heading += GeometryAdvice(outcome, offerFilter);
    // A layer in a world system (a GeoPackage that export made of a placed
    // map, a survey's metres) needs a transform into the map's range.
    if (kind == static_cast<int>(FaultKind::coordinate)) {
      heading += ": --fit brings the layer into the map's coordinates, or --geotransform X0,Y0,SCALE places it";
    }
    lines.push_back(heading);
    for (const std::string& example : group.examples) lines.push_back("  " + example);
    if (group.count > static_cast<int>(group.examples.size())) {
      lines.push_back("  and " + std::to_string(group.count - static_cast<int>(group.examples.size())) +
                      " more");
    }
  }
  if (overSegments || overNames) {
    lines.push_back("the selection holds " + Count(outcome.segmentsNeeded, "segment") + " and " +
                    Count(outcome.namesNeeded, "name") + "; a street file holds at most " +
                    std::to_string(street::kSegmentCapacity) + " segments and " +
                    std::to_string(street::kNameCapacity) + " names");
    lines.push_back(std::string(overSegments ? "--simplify makes fewer segments; " : "") +
                    "--bbox or --where takes less of the layer; or split it into several street "
                    "files, one --where each");
  }
  std::string summary;
  if (faultCount > 0) {
    summary = Count(faultCount, "fault") + " in " +
              std::to_string(outcome.faultyFeatures) + " of " + Features(outcome.featureCount);
  }
  auto past = [&](int needed, int capacity, const char* what) {
    if (!summary.empty()) summary += ", ";
    summary += Count(needed - capacity, what) + " past the " + std::to_string(capacity);
  };
  if (overSegments) past(outcome.segmentsNeeded, street::kSegmentCapacity, "segment");
  if (overNames) past(outcome.namesNeeded, street::kNameCapacity, "name");
  lines.push_back(summary + "; nothing written");
  return lines;
}

}  // namespace streetmap
