#include "document/save_level.h"

#include "core/driver_state.h"
#include "document/page_framing.h"
#include "graphics/clipping.h"
#include "graphics/line_state.h"
#include "text/alpha_origin.h"
#include "writer/token_writer.h"

namespace psdrv {

void put_new_save_level() { ps_put_string("svobj restore gr gs /svobj save def\n"); }

void put_held_state() {
  put_line_state();
  put_clip();
  // The restore brought back the preamble's "/mpf", whatever was sent.
  state.sent_mpf = kMpfNotSent;
  put_alpha_origin();
}

void start_included_file_save_level() {
  put_new_save_level();
  put_alpha_origin();
}

void restart_page_save_level() {
  put_new_save_level();
  reset_page_state();
  put_held_state();
}

}  // namespace psdrv
