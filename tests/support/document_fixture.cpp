#include "support/document_fixture.h"

#include <utility>


namespace psdrv::test {

std::vector<std::int16_t> open_words(std::uint8_t page_index, const char* file) {
  std::vector<std::int16_t> words(12, 0);
  words[11] = static_cast<std::int16_t>(page_index << 8);
  for (const char* c = file; *c != '\0'; ++c) words.push_back(static_cast<std::int16_t>(*c));
  words.push_back(0);
  return words;
}

std::string crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

DocumentTest::DocumentTest() { set_driver_directory(2, "\\DRIVER"); }

HostCall DocumentTest::open_workstation(std::vector<std::int16_t> int_in) {
  HostCall c;
  c.control[0] = 1;
  c.control[6] = 7;  // the host's handle, left as it is on success
  c.int_in = int_in.empty() ? open_words() : std::move(int_in);
  call(c, 0);
  return c;
}

void DocumentTest::open_document(std::vector<std::int16_t> int_in) {
  open_workstation(std::move(int_in));
  call(10);
  mark();
}

HostCall DocumentTest::call_with_points(std::int16_t opcode, std::vector<std::int16_t> int_in,
                                        std::vector<std::int16_t> points,
                                        std::int16_t sub_function) {
  HostCall c;
  c.control[0] = opcode;
  c.control[5] = sub_function;
  c.int_in = std::move(int_in);
  c.pts_in = std::move(points);
  call(c);
  return c;
}

std::string DocumentTest::written_by(std::int16_t opcode, std::vector<std::int16_t> int_in,
                                     std::vector<std::int16_t> points,
                                     std::int16_t sub_function) {
  mark();
  call_with_points(opcode, std::move(int_in), std::move(points), sub_function);
  std::string text = since_mark();
  mark();
  return text;
}

std::string DocumentTest::run(void (*handler)()) {
  mark();
  handler();
  std::string text = since_mark();
  mark();
  return text;
}

}  // namespace psdrv::test
