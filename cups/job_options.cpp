#include "job_options.h"

#include <optional>

#include "options.h"
#include "page_choice.h"
#include "quoted.h"

namespace psdrv::cups {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

bool same_name(std::string_view a, std::string_view b) { return lowered(a) == lowered(b); }

// One value, from text[at] to the first blank outside quotes and braces.
std::string read_value(std::string_view text, std::size_t& at) {
  std::string value;
  int depth = 0;  // inside {...}, where blanks belong to the value
  while (at < text.size() && (depth > 0 || !is_blank(text[at]))) {
    const char c = text[at];
    if (c == '\\' && at + 1 < text.size()) {
      value += text[at + 1];
      at += 2;
    } else if ((c == '\'' || c == '"') && depth == 0) {
      for (++at; at < text.size() && text[at] != c; ++at) {
        if (text[at] == '\\' && at + 1 < text.size()) ++at;
        value += text[at];
      }
      if (at < text.size()) ++at;  // the closing quote
    } else {
      if (c == '{') ++depth;
      if (c == '}' && depth > 0) --depth;
      value += c;
      ++at;
    }
  }
  return value;
}

std::optional<std::string> find_option(const std::vector<JobOption>& options, std::string_view name) {
  std::optional<std::string> found;
  // A name given twice counts as CUPS counts it: the last one.
  for (const JobOption& option : options) {
    if (same_name(option.name, name)) found = option.value;
  }
  return found;
}

bool is_false(std::string_view value) {
  const std::string v = lowered(value);
  return v == "false" || v == "no" || v == "off" || v == "0";
}

// A paper name of psdrv's page list, as psdrv spells it; empty when the
// media is none (a tray, a type, a size psdrv does not name). Index numbers
// and WIDTHxHEIGHT are page= forms but not paper names.
std::string paper_name(std::string_view media) {
  if (media.empty() || !((media[0] >= 'a' && media[0] <= 'z') || (media[0] >= 'A' && media[0] <= 'Z'))) {
    return {};
  }
  const std::string name = lowered(media);
  return host::read_page_choice(name).page ? name : std::string();
}

}  // namespace

std::vector<JobOption> parse_job_options(std::string_view text) {
  std::vector<JobOption> options;
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && is_blank(text[at])) ++at;
    if (at == text.size()) break;
    const std::size_t start = at;
    while (at < text.size() && !is_blank(text[at]) && text[at] != '=') ++at;
    std::string name(text.substr(start, at - start));
    if (at < text.size() && text[at] == '=') {
      ++at;
      std::string value = read_value(text, at);
      if (!name.empty()) options.push_back({std::move(name), std::move(value)});
    } else if (name.size() > 2 && lower(name[0]) == 'n' && lower(name[1]) == 'o') {
      options.push_back({name.substr(2), "false"});
    } else {
      options.push_back({std::move(name), "true"});
    }
  }
  return options;
}

JobChoices job_choices(const std::vector<JobOption>& options) {
  JobChoices choices;
  // media may list a size with a tray or a type ("A4,Tray1"): the first
  // paper name counts. Where it names none (a tray alone, or a size in
  // IPP's own words, iso_a4_210x297mm), the PPD's PageSize, which the
  // scheduler adds from it, may.
  std::string asked;
  for (const char* name : {"media", "PageSize"}) {
    const std::optional<std::string> value = find_option(options, name);
    if (!value) continue;
    if (!asked.empty()) asked += " ";
    asked += std::string(name) + "=" + host::escaped(*value);
    std::size_t start = 0;
    while (choices.page.empty() && start <= value->size()) {
      const std::size_t comma = std::min(value->find(',', start), value->size());
      choices.page = paper_name(std::string_view(*value).substr(start, comma - start));
      start = comma + 1;
    }
    if (!choices.page.empty()) break;
  }
  if (!asked.empty() && choices.page.empty()) {
    choices.notes.push_back(asked + " names no page of psdrv's; the script's page stands");
  }
  if (const std::optional<std::string> value = find_option(options, "landscape")) {
    choices.landscape = !is_false(*value);
  }
  if (const std::optional<std::string> value = find_option(options, "outputorder");
      value && lowered(*value) == "reverse") {
    choices.refusal =
        "outputorder=reverse would print nothing: the scheduler orders the pages by their "
        "%%Page: comments, which psdrv's documents do not have; print the job with -o "
        "outputorder=normal";
  }
  if (const std::optional<std::string> value = find_option(options, "orientation-requested")) {
    if (*value == "4") {
      choices.landscape = true;
    } else if (*value != "3") {
      choices.notes.push_back("orientation-requested=" + host::escaped(*value) +
                              " is no turn psdrv makes; the script's orientation stands");
    }
  }
  return choices;
}

std::optional<int> read_copies(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > host::kMaxCopies) return std::nullopt;
  return n;
}

}  // namespace psdrv::cups
