// Port type 0: a DOS file or device. An existing file is appended to, a
// missing one created; bytes reach it in blocks of exactly 1024, and the
// last, partial block at close.
#include "core/driver_state.h"
#include "output/alerts.h"
#include "output/out_byte.h"
#include "output/port_ops.h"
#include "platform/platform.h"

namespace psdrv {

void output_file_open() {
  DosFiles& files = *platform().files;
  state.out_buffer = platform().memory->allocate(kOutBufferParagraphs);
  if (state.out_buffer == nullptr) {
    alert_error(kAlertNoMemory);
    state.out_handle = 0;
    raise_output_suppressed();
    return;
  }
  state.out_count = 0;

  state.out_handle = files.open(state.output_name, kOpenReadWrite);
  if (state.out_handle != 0) {
    files.seek(state.out_handle, 0, kSeekEnd);
    return;
  }
  state.out_handle = files.create(state.output_name);
  if (state.out_handle != 0) return;

  release_out_buffer();
  alert_error(kAlertCannotCreateFile);
  state.out_handle = 0;
  raise_output_suppressed();
}

void output_file_put(const std::uint8_t* bytes, std::size_t count) {
  // Without an open file (no open workstation yet) the bytes have nowhere to go.
  if (state.out_buffer == nullptr || state.out_handle == 0) return;
  append_to_out_buffer(bytes, count, output_file_flush);
}

void output_file_flush() {
  if (state.output_suppressed != 0) return;
  if (state.out_count != 0 && state.out_buffer != nullptr) {
    const std::int32_t written =
        platform().files->write(state.out_handle, state.out_buffer, state.out_count);
    if (written != state.out_count) {
      alert_error(kAlertWriteFailed);
      raise_output_suppressed();
    }
  }
  state.out_count = 0;
}

// A file system may report a failed write only at the close (a network
// disk, a quota): that is a failed write too, and the user hears of it.
void output_file_close() {
  if (state.out_handle == 0) return;
  output_file_flush();
  release_out_buffer();
  const bool closed = platform().files->close(state.out_handle);
  state.out_handle = 0;
  if (!closed && state.output_suppressed == 0) {
    alert_error(kAlertWriteFailed);
    raise_output_suppressed();
  }
}

}  // namespace psdrv
