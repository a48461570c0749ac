// Placeholder bodies until the attribute calls are written.
#include "graphics/attributes.h"

#include "document/page_framing.h"

namespace psdrv {

void set_text_height() {}
void set_text_rotation() {}
void set_line_type() {}
void set_line_width() {}
void set_line_colour() {}
void set_marker_type() {}
void set_marker_height() {}
void set_marker_colour() {}
void set_text_font() {}
void set_text_colour() {}
void set_fill_interior() {}
void set_fill_style() {}
void set_fill_colour() {}
void set_write_mode() {}
void set_text_alignment() {}
void set_fill_perimeter() {}
void set_text_effects() {}
void set_text_point_size() {}
void set_line_ends() {}
void set_user_fill_pattern() {}
void set_user_line_style() {}
void set_fill_tint() {}
void set_pattern_rotation() {}
void set_text_size() {}
void init_attributes() { reset_page_state(); }

}  // namespace psdrv
