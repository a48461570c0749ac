/*
 * Helpers that the benchmark's sections share: they select workloads, turn measurements into table
 * text, write a workload's call script and build the command line that runs psdrv on a script. The
 * formatters print a dash for a figure of zero, which is also what median gives for no values.
 */
#include <algorithm>
#include <cstdio>

#include "compare.h"
#include "runners.h"

namespace psdrv::bench {

namespace fs = std::filesystem;

bool Settings::wanted(Workload workload) const {
  return only.empty() || std::find(only.begin(), only.end(), workload_name(workload)) != only.end();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  // Sorts its own copy, so the caller's order stays. An even count averages the middle two: 9, 1,
  // 4, 2 gives 3.
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string ratio(double a, double b) {
  if (a <= 0 || b <= 0) return "-";
  char text[32];
  // Decimals shrink as the ratio grows: 1.234 gives 1.23, 12.34 gives 12.3 and 123.4 gives 123.
  std::snprintf(text, sizeof text, a / b >= 100 ? "%.0f" : a / b >= 10 ? "%.1f" : "%.2f", a / b);
  return text;
}

std::string megabytes(std::uint64_t bytes) {
  if (bytes == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

std::string kilobytes(long kb) {
  if (kb <= 0) return "-";
  char text[32];
  // Divides by 1024, where megabytes counts in millions: 2048 gives 2.0 MB.
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(kb) / 1024);
  return text;
}

std::string script_of(const Place& place, Workload workload, int scale, const std::string& output, Port port,
                      const std::string& tag) {
  const std::string name = std::string(workload_name(workload)) + "-" + std::to_string(scale) + "x" +
                           (tag.empty() ? "" : "-" + tag) + ".calls";
  const fs::path path = place.work / name;
  ScriptFile script(path.string());
  make_calls(workload, scale, output, script, port);
  return path.string();
}

std::vector<std::string> psdrv_command(const Place& place, const fs::path& drv, const std::string& script) {
  return {PSDRV_BINARY, "--driver-dir", drv.string(), "--drive", "E=" + place.files.string(), script};
}

}  // namespace psdrv::bench
