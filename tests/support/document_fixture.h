// The fixture of tests that need an open document: a workstation opened
// through the entry on a simulated DOS file, the driver in C:\DRIVER, and a
// mark that tells what a call wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/driver_fixture.h"

namespace psdrv::test {

inline constexpr const char* kDocumentFile = "C:\\OUT.PS";

// int_in of an open workstation: attribute defaults 0, page-size index
// page_index, port type 0 and the output file name from word 12 on.
std::vector<std::int16_t> open_words(std::uint8_t page_index = 0, const char* file = kDocumentFile);

// Text with every line feed written as CR LF, as the driver writes it.
std::string crlf(const std::string& text);

class DocumentTest : public DriverTest {
 protected:
  DocumentTest();

  // Opcode 1 with these words (open_words() when empty).
  HostCall open_workstation(std::vector<std::int16_t> int_in = {});
  // Opens the workstation and writes the prolog with a call that draws
  // nothing (opcode 10), then sets the mark.
  void open_document(std::vector<std::int16_t> int_in = {});

  // One call with points as well as integers.
  HostCall call_with_points(std::int16_t opcode, std::vector<std::int16_t> int_in,
                            std::vector<std::int16_t> points, std::int16_t sub_function = 0);

  // Everything written since the last mark, and a new mark.
  void mark() { mark_ = output().size(); }
  std::string since_mark() const { return output().substr(mark_); }
  // What one call wrote.
  std::string written_by(std::int16_t opcode, std::vector<std::int16_t> int_in = {},
                         std::vector<std::int16_t> points = {}, std::int16_t sub_function = 0);
  // What a handler wrote when run directly on the state as it stands.
  std::string run(void (*handler)());

 private:
  std::size_t mark_ = 0;
};

}  // namespace psdrv::test
