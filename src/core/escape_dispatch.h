// Opcode 5: escapes, selected by the escape number in control[5].
#pragma once

#include <cstdint>

#include "core/handler.h"

namespace psdrv {

// The handler of opcode 5.
void escape_dispatch();

// The handler of an escape number; handle_noop for numbers outside the table.
Handler escape_handler(std::int16_t escape);

// Escape numbers of the table.
enum EscapeNumber : std::int16_t {
  kEscFormAdvance = 20,
  kEscAlphaSkipWindow = 21,
  kEscFormAdvance2 = 22,
  kEscBitImage = 23,
  kEscAlphaInquire = 24,
  kEscAlphaText = 25,
  kEscDefineFont = 26,
  kEscOrientation = 27,
  kEscCopies = 28,
  kEscInitOption = 29,
  kEscIncludeFile = 30,
  kEscInitFactor = 31,
  kEscBitImageValues = 32,
  kEscDirectColour = 18500,
  kEscTextSizeDevice = 18501,
  // Not in the table, but exempt from triggering the prolog.
  kEscNoPrologMarker = 12374,
};

}  // namespace psdrv
