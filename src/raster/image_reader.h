// The reader of image data. The file is read in blocks of 511 bytes behind
// one kept byte: after every read at least one more byte can be looked at,
// and the byte just read can be given back, even right after a refill. When
// the file runs out, every further byte reads as 00h (white) and img_ended is
// set, so a short file never hands out bytes of an earlier block.
#pragma once

#include <cstdint>

namespace psdrv {

// The priming read behind the header: up to 512 bytes into img_buf.
// img_count is the number of bytes read (0: no image data).
void img_prime();

// Copies the next n bytes (0 to 511) of image data to destination.
void img_read(std::uint16_t n, std::uint8_t* destination);

// The next byte without taking it; false when the data has ended.
bool img_peek(std::uint8_t& byte);

// Gives back the byte just read.
void img_give_back();

// What stands at the start of a scan line.
inline constexpr int kScanLineDataEnded = -1;  // nothing: the file has ended
inline constexpr int kScanLinePlain = 0;       // no replication record
// Reads a replication record (00h 00h FFh c) if one starts here and returns
// its count c (a count of 0 is taken as 1), or one of the two values above.
// A pattern run begins with 00h too; its second byte is not 00h.
int img_scan_line_start();

}  // namespace psdrv
