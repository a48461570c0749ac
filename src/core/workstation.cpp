#include "core/workstation.h"

#include <algorithm>

#include "config/configuration.h"
#include "config/font_table.h"
#include "core/driver_header.h"
#include "core/driver_state.h"
#include "core/open_call.h"
#include "core/page_sizes.h"
#include "document/document_prolog.h"
#include "document/page_framing.h"
#include "graphics/attributes.h"
#include "output/out_byte.h"

namespace psdrv {
namespace {

constexpr std::int16_t kPageSizeWords = kOpenPageWord + 1;  // int_in[11] present

std::int16_t custom_extent(std::int16_t hundredths) {
  // Sizes the page frame cannot hold are taken as the nearest that it can,
  // so that a huge request gives a huge page instead of a negative one.
  const auto clamped = std::clamp<std::int16_t>(hundredths, 1, kMaxCustomHundredths);
  return static_cast<std::int16_t>(3 * clamped - 1);
}

void choose_page_size(std::uint8_t index) {
  if (index == kOpenCustomPage) {
    state.page_max_x = custom_extent(state.int_in[kOpenCustomWidthWord]);
    state.page_max_y = custom_extent(state.int_in[kOpenCustomHeightWord]);
    return;
  }
  const PageSize size = page_size_at(index);
  state.page_max_x = size.max_x;
  state.page_max_y = size.max_y;
}

void copy_output_name() {
  const auto count = static_cast<std::size_t>(state.control[kCtlIntInCount]);
  std::size_t length = 0;
  for (std::size_t word = kOpenNameFirstWord; word <= kOpenNameLastWord && word < count; ++word) {
    const auto c = static_cast<char>(state.int_in[word] & 0xFF);
    if (c == '\0') break;
    state.output_name[length++] = c;
  }
  state.output_name[length] = '\0';
}

void choose_port(std::uint8_t port) {
  if (port == kOpenHeaderPort) return;
  // Port types without a device stay as given: opening the channel then
  // fails, the host gets handle 0 and no byte goes anywhere.
  state.port_type = port;
  switch (port) {
    case kPortFile: copy_output_name(); break;
    case kPortSerial:
    case kPortParallel: state.port_number = static_cast<std::uint8_t>(state.int_in[kOpenNameFirstWord] & 0xFF); break;
    default: break;
  }
}

// Words 0 and 1 of the open table follow the page frame.
void sync_open_inquiry() {
  state.open_inquiry[0] = state.page_max_x;
  state.open_inquiry[1] = state.page_max_y;
}

void reply_inquiry(const std::int16_t* words, const Point* points) {
  std::copy_n(words, kIntOutWords, state.int_out);
  std::copy_n(points, kPtsOutPoints, state.pts_out);
  state.control[kCtlIntOutCount] = static_cast<std::int16_t>(kIntOutWords);
  state.control[kCtlPtsOutCount] = static_cast<std::int16_t>(kPtsOutPoints);
  state.call_result = 1;
}

void apply_margins() {
  state.page_max_x = static_cast<std::int16_t>(state.page_max_x - state.page_margins[0] - state.page_margins[1]);
  state.page_max_y = static_cast<std::int16_t>(state.page_max_y - state.page_margins[2] - state.page_margins[3]);
  sync_open_inquiry();
  state.int_out[0] = state.page_max_x;
  state.int_out[1] = state.page_max_y;
}

void reset_document_settings() {
  state.image_limit_low = -1;
  state.image_limit_high = 0;
  state.image_mode = 0;
  state.init_factor_mode = 0;
  state.pages_shown = 0;
  state.page_drawn = 0;
  state.landscape = 0;
  state.init_option = 0;
  state.pattern_angle = 0;
  state.copies = 1;
  state.clip_rect_given = 0;
  state.prolog_pending = 1;
}

}  // namespace

void open_workstation() {
  // A document the host never closed: deliver what it wrote before the
  // channel is taken for the new one, so that no handle or buffer is lost.
  close_open_channel();

  install_builtin_fonts();
  const PortChoice header_port = port_at(driver_header.port_index);
  state.port_type = header_port.type;
  state.port_number = header_port.number;
  if (state.control[kCtlIntInCount] >= kPageSizeWords) {
    const auto word = static_cast<std::uint16_t>(state.int_in[kOpenPageWord]);
    choose_page_size(static_cast<std::uint8_t>(word >> 8));
    choose_port(static_cast<std::uint8_t>(word & 0xFF));
  }

  channel_open();
  if (state.output_suppressed == 0 && write_document_header()) {
    init_attributes();
    sync_open_inquiry();
    reply_inquiry(state.open_inquiry, state.open_inquiry_points);
    for (ColourEntry& entry : state.colour_table) entry.defined = 1;
    read_configuration();
    apply_margins();
  } else {
    state.control[kCtlHandle] = 0;
  }
  reset_document_settings();
}

void close_workstation() {
  write_document_trailer();
  channel_close();
}

void clear_workstation() { end_page(); }

void update_workstation() { state.page_marked = 1; }

void inquire_extended() {
  state.extended_inquiry[kInquiryClipWord] = state.clip_on;
  sync_open_inquiry();
  if (state.int_in[0] == 0) {
    reply_inquiry(state.open_inquiry, state.open_inquiry_points);
  } else {
    reply_inquiry(state.extended_inquiry, state.extended_inquiry_points);
  }
}

void load_fonts() {
  state.int_out[0] = 0;
  state.control[kCtlIntOutCount] = 1;
}

}  // namespace psdrv
