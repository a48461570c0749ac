#include "support/driver_fixture.h"

#include <cstdio>
#include <cstring>

#include "core/driver_entry.h"
#include "output/out_byte.h"

namespace psdrv::test {

HostCall define_font_call(std::int16_t resident, std::int16_t face, std::int16_t style,
                          std::int16_t encode, const std::string& name, const char* file) {
  HostCall c;
  c.control[0] = 5;
  c.control[5] = 26;
  c.int_in = {resident, face, 0, style, encode};
  for (char ch : name) c.int_in.push_back(static_cast<std::uint8_t>(ch));
  if (file != nullptr) {
    c.int_in.push_back('/');
    for (const char* p = file; *p != '\0'; ++p) c.int_in.push_back(static_cast<std::uint8_t>(*p));
  }
  return c;
}

DriverTest::DriverTest() {
  fresh_load();
  install_platform({&files, &memory, &clock, &serial, &parallel, &alerts, nullptr, &interrupts});
}

DriverTest::~DriverTest() {
  // A channel left open is closed while the simulators are still there.
  fresh_load();
  install_platform({});
}

HostCall& DriverTest::call(HostCall& c, std::uint16_t ax) {
  if (c.control[1] == 0) c.control[1] = static_cast<std::int16_t>(c.pts_in.size() / 2);
  if (c.control[3] == 0) c.control[3] = static_cast<std::int16_t>(c.int_in.size());
  ParamBlock block{c.control, c.int_in.data(), c.pts_in.data(), c.int_out.data(), c.pts_out.data()};
  c.result = driver_entry(block, ax, directory_block.empty() ? nullptr : directory_block.data());
  return c;
}

HostCall DriverTest::call(std::int16_t opcode, std::initializer_list<std::int16_t> int_in,
                          std::int16_t sub_function) {
  HostCall c;
  c.control[0] = opcode;
  c.control[5] = sub_function;
  c.int_in = int_in;
  call(c);
  return c;
}

void DriverTest::open_file_output(const char* name) {
  state.port_type = kPortFile;
  std::snprintf(state.output_name, sizeof state.output_name, "%s", name);
  channel_open();
}

std::string DriverTest::output() const {
  std::string text = files.contents(state.output_name);
  if (state.out_buffer != nullptr) {
    text.append(reinterpret_cast<const char*>(state.out_buffer), state.out_count);
  }
  return text;
}

void DriverTest::set_driver_directory(std::uint8_t drive, const char* directory) {
  directory_block.assign(1, drive);
  directory_block.insert(directory_block.end(), directory, directory + std::strlen(directory) + 1);
  state.driver_dir = directory_block.data();
}

}  // namespace psdrv::test
