// The options of a CUPS job as the filter receives them (its fifth
// argument, "media=A4 landscape job-name='My doc' ..."), and what psdrv
// makes of them: a page from media (or else the PPD's PageSize), a turn to
// landscape from landscape or orientation-requested=4; and the copies of
// its COPIES argument. Everything else is left to CUPS: page ranges,
// number-up, the sheet's own settings. A reversed output order is refused:
// the scheduler's pstops orders pages by their %%Page: comments, which the
// driver's documents do not have, and would pass on an empty document.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace psdrv::cups {

struct JobOption {
  std::string name;
  std::string value;
};

// Splits the options as CUPS writes them: NAME=VALUE separated by blanks;
// a value may be quoted ('...' or "...", the quotes removed), hold
// backslash escapes and {...} collections; a NAME without a value is the
// boolean NAME=true, noNAME is NAME=false.
std::vector<JobOption> parse_job_options(std::string_view text);

struct JobChoices {
  std::string page;        // a paper name of psdrv's page list for --page; empty: the script's
  bool landscape = false;  // --landscape
  // Why an option asked for something that psdrv leaves as the script has
  // it, for the job's log.
  std::vector<std::string> notes;
  // Why the job cannot be printed as its options ask; empty when it can.
  std::string refusal;
};

// What the options ask of psdrv. Names compare without regard to case, as
// CUPS compares them.
JobChoices job_choices(const std::vector<JobOption>& options);

// The copies of the filter's COPIES argument: a decimal number from 1 to
// the most the driver makes (32767); none for anything else.
std::optional<int> read_copies(std::string_view text);

}  // namespace psdrv::cups
