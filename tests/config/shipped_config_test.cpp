// The example POSTSCPT.CNF shipped with the driver files: its prose must
// stay inert, and it must parse to the values the driver has without it,
// but for colour: it ships coltype(COLOR), so that a direct colour prints in
// colour as the colour indices do.
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "config/config_fixture.h"
#include "config/configuration.h"

namespace psdrv::test {
namespace {

const char* const kKeywords[] = {"psfonts(", "eoftype(", "imgtype(", "font(",
                                 "pfi(1",    "coltype(", "margins("};

// The lines of the example that take effect.
const std::set<std::string> kActiveLines = {"eoftype(PC)", "imgtype(PLAIN)", "coltype(COLOR)",
                                            "margins(0 0 0 0)"};

std::string shipped_text() {
  std::ifstream in(std::string(PSDRV_SOURCE_DRIVER_DIR) + "/POSTSCPT.CNF", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ShippedConfig : public ConfigTest {
 protected:
  ShippedConfig() {
    dos_files.map_drive('C', PSDRV_SOURCE_DRIVER_DIR);
    set_driver_directory(2, "");
  }
};

TEST_F(ShippedConfig, ParsesToDefaultsButColour) {
  const std::int16_t pool = state.font_names_used;
  read_configuration();
  EXPECT_EQ(state.send_end_of_job, 1);
  EXPECT_EQ(state.image_compact, 0);
  EXPECT_EQ(state.colour_output, 1) << "direct colours print in colour";
  for (std::int16_t margin : state.page_margins) EXPECT_EQ(margin, 0);
  EXPECT_EQ(state.pfi_enabled, 0);
  EXPECT_STREQ(state.font_dir, "c:\\PSFONTS\\");
  EXPECT_EQ(state.font_count, 13);
  EXPECT_EQ(state.font_names_used, pool);
}

// Every line is short, none is empty (an empty line would end the file
// early), only the active lines hold a keyword, and the file ends in a line
// feed.
TEST_F(ShippedConfig, ProseIsInert) {
  const std::string text = shipped_text();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  std::string line;
  std::set<std::string> active;
  int number = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(++number);
    EXPECT_LE(line.size(), 80u);
    EXPECT_NE(line.find_first_not_of("\r\t\x1a "), std::string::npos);
    bool has_keyword = false;
    for (const char* keyword : kKeywords) has_keyword |= line.find(keyword) != std::string::npos;
    if (has_keyword) {
      EXPECT_EQ(kActiveLines.count(line), 1u) << line;
      active.insert(line);
    }
  }
  EXPECT_EQ(active, kActiveLines);
}

// A line added after the example takes effect: nothing in it ends the
// reading early.
TEST_F(ConfigTest, ShippedExampleIsReadToTheEnd) {
  write_config(shipped_text() + "coltype(GREY)\n");
  read_configuration();
  EXPECT_EQ(state.colour_output, 0);
}

}  // namespace
}  // namespace psdrv::test
