// What the tests of the C interface share: a host's arrays with the calls
// the tests make, a scratch directory, and a driver that is unloaded when
// the test ends. Only <psdrv/psdrv.h> is used, as a host would.
#pragma once

#include <gtest/gtest.h>
#include <psdrv/psdrv.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/temp_dir.h"

namespace psdrv::test {

inline constexpr char kDocumentStart[] = "%!PS-Adobe-1.0\r\n";
inline constexpr char kDocumentEnd[] = "%%EOF";

// The host's five arrays and the handle of its open workstation.
struct HostArrays {
  std::array<std::int16_t, PSDRV_CONTROL_WORDS> control{};
  std::array<std::int16_t, PSDRV_INT_IN_MAX> int_in{};
  std::array<std::int16_t, 2 * 16> pts_in{};
  std::array<std::int16_t, PSDRV_INT_OUT_WORDS> int_out{};
  std::array<std::int16_t, 2 * PSDRV_PTS_OUT_POINTS> pts_out{};
  std::int16_t handle = 0;

  std::int16_t call(std::int16_t opcode, std::int16_t sub = 0, int words = 0, int points = 0) {
    control[0] = opcode;
    control[1] = static_cast<std::int16_t>(points);
    control[3] = static_cast<std::int16_t>(words);
    control[5] = sub;
    control[6] = handle;
    return psdrv_call(control.data(), int_in.data(), pts_in.data(), int_out.data(),
                      pts_out.data());
  }

  // Opens the workstation on a letter page; port 0 is a DOS file or device
  // named `name`, 0xFF the port of the driver's header.
  std::int16_t open(const std::string& name, std::uint8_t port = 0) {
    int_in.fill(1);
    int_in[9] = 2;
    int_in[10] = 0;
    int_in[11] = port;
    std::size_t word = 12;
    for (const char c : name) int_in[word++] = static_cast<unsigned char>(c);
    int_in[word++] = 0;
    handle = 1;
    const std::int16_t result = call(1, 0, static_cast<int>(word));
    handle = control[6];
    return result;
  }

  void polyline() {
    const std::int16_t points[] = {300, 300, 1275, 900, 2250, 300};
    std::copy(std::begin(points), std::end(points), pts_in.begin());
    call(6, 0, 0, 3);
  }

  // Escape 30: places the file `name` into a rectangle of the page.
  void include(const std::string& name) {
    int_in[0] = 1;
    int_in[1] = 0;
    int_in[2] = 0;
    for (std::size_t i = 0; i < name.size(); ++i) int_in[3 + i] = name[i];
    const std::int16_t corners[] = {300, 300, 1000, 1000};
    std::copy(std::begin(corners), std::end(corners), pts_in.begin());
    call(5, 30, static_cast<int>(3 + name.size()), 2);
  }

  void close() { call(2); }
};

// The handler of a test that expects no alert: one would otherwise ask on
// the terminal of whoever runs the tests.
inline int unexpected_alert(void*, const char* alert, int) {
  ADD_FAILURE() << "unexpected alert " << alert;
  return 1;
}

// The current directory for the calls of a test: documents with relative
// names land there, as psdrv's land in its own.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) {
    char here[4096];
    EXPECT_NE(::getcwd(here, sizeof here), nullptr);
    before_ = here;
    EXPECT_EQ(::chdir(dir.c_str()), 0) << dir;
  }
  ~InDirectory() { EXPECT_EQ(::chdir(before_.c_str()), 0); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string before_;
};

class ApiTest : public ::testing::Test {
 protected:
  ~ApiTest() override { psdrv_unload(); }

  // Loads the driver files of the source tree; alerts fail the test unless
  // the test sets its own handler.
  void load() {
    ASSERT_EQ(psdrv_load(PSDRV_SOURCE_DRIVER_DIR), 0);
    ASSERT_EQ(psdrv_set_alert_handler(unexpected_alert, nullptr), 0);
  }

  TempDir dir_;
  HostArrays host_;
};

}  // namespace psdrv::test
