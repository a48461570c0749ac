// The fixed sizes of the driver: every buffer of DriverState is one of these,
// and every copy into a buffer is checked against its constant.
#pragma once

#include <cstddef>

namespace psdrv {

// Call arrays.
inline constexpr std::size_t kControlWords = 12;
inline constexpr std::size_t kMaxIntIn = 128;
inline constexpr std::size_t kMaxPtsIn = 2048;
inline constexpr std::size_t kIntOutWords = 45;
inline constexpr std::size_t kPtsOutPoints = 6;

// Opcode ranges of the two handler tables.
inline constexpr int kLowOpcodeFirst = 1;
inline constexpr int kLowOpcodeLast = 39;
inline constexpr int kHighOpcodeFirst = 100;
inline constexpr int kHighOpcodeLast = 139;

// Output channel.
inline constexpr std::size_t kOutBufferSize = 1024;
inline constexpr unsigned kOutBufferParagraphs = 64;
inline constexpr std::size_t kOutputNameSize = 68;
inline constexpr std::size_t kOutputNameChars = 66;
inline constexpr unsigned kPortTypes = 4;
inline constexpr std::size_t kMsgBufferSize = 80;  // a message of the resident interpreter

// File services.
inline constexpr std::size_t kFileBufferSize = 1024;
inline constexpr std::size_t kSearchRecordSize = 43;
inline constexpr std::size_t kSearchNameOffset = 30;
inline constexpr std::size_t kSearchNameMax = 12;
inline constexpr std::size_t kDriverFilePathSize = 80;  // a file of the driver directory

// Error strings and alerts.
inline constexpr std::size_t kErrorTextSize = 256;
inline constexpr std::size_t kAlertPathSize = 80;

// Font table.
inline constexpr std::size_t kMaxFonts = 256;
inline constexpr std::size_t kFontNamePoolSize = 8192;
inline constexpr std::size_t kFontDirSize = 66;      // 64 characters, '\' and NUL
inline constexpr std::size_t kFontDirChars = 64;
inline constexpr std::size_t kFontPathSize = 66;
inline constexpr std::size_t kBuiltinFonts = 13;
inline constexpr std::size_t kFontInfoReadSize = 1024;

// Text: a line-printer run flushed at 128 bytes, which the last character
// may overrun by three.
inline constexpr std::size_t kAlphaRunFlush = 128;
inline constexpr std::size_t kAlphaRunSize = kAlphaRunFlush + 4;

// Configuration file.
inline constexpr std::size_t kConfigLineSize = 80;
inline constexpr std::size_t kPageMargins = 4;  // two of the width, two of the height

// Bit images.
inline constexpr std::size_t kImageNameChars = 65;         // the name buffer holds these and a NUL
inline constexpr int kImageHeaderMaxWords = 2992;
inline constexpr int kImageHeaderMinWords = 8;             // words 0 to 7 describe the image
inline constexpr std::size_t kImageScratchSize = 5980;     // the header after word 1; run data
inline constexpr std::size_t kImageBufferSize = 512;       // one kept byte and a 511-byte block
inline constexpr std::size_t kImageBlockSize = 511;
inline constexpr std::size_t kPlaneBufferSize = 2048;      // every plane line of one scan line
inline constexpr int kImageMaxPlanes = 8;                  // a pixel value fits in 8 bits
inline constexpr int kImageMaxPatternLength = 511;         // one reader block
inline constexpr std::size_t kGreyMapSize = 16;

// Included files (escape 30).
inline constexpr std::size_t kIncludeNameChars = 65;
inline constexpr std::size_t kIncludeNameSize = kIncludeNameChars + 1;  // and a NUL
inline constexpr std::size_t kIncludeTrailerSize = 1024;  // the tail searched for a trailer's box
inline constexpr std::size_t kIncludeAtendWindow = 20;    // "(atend)" this close after the box comment

}  // namespace psdrv
