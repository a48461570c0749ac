// The escapes that store document settings, the alpha-page inquiry and the
// form advance.
#pragma once

namespace psdrv {

void form_advance();          // escapes 20 and 22
void inquire_alpha_page();    // escape 24
void set_orientation();       // escape 27
void set_copies();            // escape 28
void set_init_option();       // escape 29
void set_init_factor();       // escape 31
void set_bit_image_values();  // escape 32

}  // namespace psdrv
