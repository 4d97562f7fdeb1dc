#include "streetmap/commands/help.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace streetmap {
namespace {

constexpr std::size_t kLineWidth = 79;
// Where the descriptions begin at most; a longer name puts its description
// on the next line.
constexpr std::size_t kMaxColumn = 30;

// Appends `words` to `out` after `line` (a space between them unless it ends
// in one), breaking the line before a word that would pass kLineWidth;
// every further line begins with `indent` spaces.
void AppendWrapped(std::string& out, std::string line, const std::vector<std::string>& words, std::size_t indent) {
  bool lineHasWord = !line.empty() && line.back() != ' ';
  for (const std::string& word : words) {
    if (lineHasWord && line.size() + 1 + word.size() > kLineWidth) {
      out += line + "\n";
      line.assign(indent, ' ');
      lineHasWord = false;
    }
    if (lineHasWord) line += ' ';
    line += word;
    lineHasWord = true;
  }
  out += line + "\n";
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

bool TakesValue(const CLI::Option& option) {
  return std::min(option.get_type_size_min(), option.get_items_expected_min()) > 0;
}

// "-o, --output", or "    --strict" in line with the long names after a short one.
std::string OptionNames(const CLI::Option& option) {
  std::string names;
  for (const std::string& name : option.get_snames()) names += (names.empty() ? "-" : ", -") + name;
  for (const std::string& name : option.get_lnames()) names += (names.empty() ? "--" : ", --") + name;
  return option.get_snames().empty() ? "    " + names : names;
}

// What the description does not say and the parser knows: the default,
// the options it excludes or needs.
std::string OptionDescription(const CLI::Option& option) {
  std::string text = option.get_description();
  if (!option.get_default_str().empty()) text += " (default: " + option.get_default_str() + ")";
  for (const CLI::Option* other : option.get_excludes()) text += " (not with " + other->get_name() + ")";
  for (const CLI::Option* other : option.get_needs()) text += " (needs " + other->get_name() + ")";
  return text;
}

struct Row {
  std::string left;
  std::string description;
};

class StreetmapHelp : public CLI::FormatterBase {
 public:
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const override {
    std::vector<std::pair<std::string, std::vector<Row>>> sections;
    std::vector<Row> commands, arguments, options;
    for (const CLI::App* command : app->get_subcommands({})) {
      commands.push_back({command->get_name(), command->get_description()});
    }
    std::vector<std::string> usage;  // the words after "Usage: streetmap draw"
    if (!commands.empty()) usage = {"COMMAND", "[ARGUMENTS]"};
    const auto isFlagOfTheProgram = [app](const CLI::Option* option) {
      return option == app->get_help_ptr() || option == app->get_version_ptr();
    };
    for (const CLI::Option* option : app->get_options()) {
      if (option->get_positional()) {
        arguments.push_back({option->get_name(true, false), OptionDescription(*option)});
        usage.push_back(option->get_required() ? option->get_name(true, false)
                                               : "[" + option->get_name(true, false) + "]");
        continue;
      }
      const std::string value = TakesValue(*option) ? " " + option->get_type_name() : "";
      options.push_back({OptionNames(*option) + value, OptionDescription(*option)});
      if (isFlagOfTheProgram(option)) continue;
      const std::string first =
          option->get_snames().empty() ? "--" + option->get_lnames().front() : "-" + option->get_snames().front();
      usage.push_back(option->get_required() ? first + value : "[" + first + value + "]");
    }
    if (!commands.empty()) sections.emplace_back("Commands", commands);
    if (!arguments.empty()) sections.emplace_back("Arguments", arguments);
    if (!options.empty()) sections.emplace_back("Options", options);

    std::string out;
    if (!app->get_description().empty()) AppendWrapped(out, "", Words(app->get_description()), 0);
    // The usage line goes on under its first argument.
    const std::string head = "Usage: " + name;
    AppendWrapped(out, head, usage, head.size() + 1);
    std::size_t column = 0;
    for (const auto& section : sections) {
      for (const Row& row : section.second) column = std::max(column, 2 + row.left.size() + 2);
    }
    column = std::min(column, kMaxColumn);
    for (const auto& section : sections) {
      out += "\n" + section.first + ":\n";
      for (const Row& row : section.second) {
        std::string line = "  " + row.left;
        if (line.size() + 2 > column) {
          out += line + "\n";
          line.clear();
        }
        line.resize(column, ' ');
        AppendWrapped(out, line, Words(row.description), column);
      }
    }
    if (!app->get_footer().empty()) out += "\n" + app->get_footer() + "\n";
    return out;
  }
};

std::string Normalized(std::string_view name) {
  std::string text(name.substr(0, name.find('=')));
  for (char& c : text) {
    if (c == '_') c = '-';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The optimal string alignment distance: insertions, deletions,
// substitutions and swaps of two neighbours, one each.
std::size_t Distance(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The names of ogr2ogr whose option has another name here, by command.
struct OgrName {
  const char* command;
  const char* spelling;  // as Normalized gives it
  const char* option;
};
constexpr OgrName kOgrNames[] = {
    {"export", "s-srs", "a-srs"},  // the system of the coordinates, which --t-srs reprojects from
    {"export", "nln", "layer"},
    {"import", "spat", "bbox"},
    {"import", "spat-srs", "bbox-srs"},
};

const CLI::Option* LongOption(const CLI::App& command, const std::string& name) {
  for (const CLI::Option* option : command.get_options()) {
    if (!option->get_positional() && option->check_lname(name)) return option;
  }
  return nullptr;
}

const CLI::Option* ShortOption(const CLI::App& command, const std::string& name) {
  for (const CLI::Option* option : command.get_options()) {
    if (!option->get_positional() && option->check_sname(name)) return option;
  }
  return nullptr;
}

// The long option that `name` (a word without its dashes) means: the same
// name in either case and with _ for -, an ogr2ogr name, and with
// `nearMisses` the one name a letter or two away.
std::string Meant(const CLI::App& command, std::string_view name, bool nearMisses) {
  const std::string wanted = Normalized(name);
  if (wanted.empty()) return "";
  if (LongOption(command, wanted) != nullptr) return "--" + wanted;
  for (const OgrName& ogr : kOgrNames) {
    if (command.get_name() == ogr.command && wanted == ogr.spelling && LongOption(command, ogr.option) != nullptr) {
      return std::string("--") + ogr.option;
    }
  }
  if (!nearMisses) return "";
  std::string best;
  std::size_t bestDistance = 3;
  bool unique = false;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& candidate : option->get_lnames()) {
      const std::size_t distance = Distance(wanted, candidate);
      if (distance > (std::min(wanted.size(), candidate.size()) <= 4 ? 1u : 2u)) continue;
      if (distance < bestDistance) {
        best = candidate;
        bestDistance = distance;
        unique = true;
      } else if (distance == bestDistance) {
        unique = false;
      }
    }
  }
  return unique ? "--" + best : "";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void UseStreetmapHelp(CLI::App& program) {
  program.formatter(std::make_shared<StreetmapHelp>());
  program.set_help_flag("-h,--help", "print this help and exit");
}

std::string MisspeltOption(const CLI::App& command, const std::vector<std::string>& words) {
  std::string found;
  const auto note = [&found](const std::string& word, const std::string& meant) {
    if (!found.empty()) return;
    found = "unknown option '" + word.substr(0, word.find('=')) + "'";
    if (!meant.empty()) found += "; did you mean " + meant + "?";
  };
  // The words as the parser takes them: a value-taking option takes the
  // next word whatever it is; a word of one dash is short options, and
  // one that begins with a digit a number when no option is that digit.
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") break;
    std::string name, rest;
    if (CLI::detail::split_long(word, name, rest)) {
      const CLI::Option* option = LongOption(command, name);
      if (option == nullptr) {
        note(word, Meant(command, name, true));
      } else if (option == command.get_help_ptr()) {
        return "";
      } else if (rest.empty() && TakesValue(*option)) {
        ++i;
      }
      continue;
    }
    if (!CLI::detail::split_short(word, name, rest)) continue;
    if (IsDigit(name[0]) && ShortOption(command, name) == nullptr) continue;
    // -t_srs, -where: a name of ogr2ogr's, or a long name with one dash.
    const std::string meant = rest.empty() ? "" : Meant(command, std::string_view(word).substr(1), false);
    if (!meant.empty() || ShortOption(command, name) == nullptr) {
      note(word, meant);
      continue;
    }
    for (std::string cluster = word; CLI::detail::split_short(cluster, name, rest); cluster = "-" + rest) {
      const CLI::Option* option = ShortOption(command, name);
      if (option == nullptr) {
        if (!IsDigit(name[0])) note(word, "");  // -a_srs for import: a flag, then no option
        break;
      }
      if (option == command.get_help_ptr()) return "";
      if (TakesValue(*option)) {
        if (rest.empty()) ++i;
        break;
      }
      if (rest.empty()) break;
    }
  }
  return found;
}

}  // namespace streetmap
