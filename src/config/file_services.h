// The driver's file services: every file that the driver reads is opened,
// read, positioned and closed through these, and directories are searched
// with them. Failure is always the value 0, which callers take as "nothing
// to read"; no DOS error code is kept.
#pragma once

#include <cstddef>
#include <cstdint>

namespace psdrv {

// Opens a file for reading. Returns its handle, 0 on failure.
std::uint16_t file_open(const char* name);
// Returns the bytes read; 0 at the end of the file and on failure.
std::uint16_t file_read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count);
// Method 0 counts from the start, 2 from the end. Returns the new position
// from the start; failure is not reported (it returns 0).
std::uint32_t file_seek(std::uint16_t handle, std::int32_t offset, std::uint8_t method);
void file_close(std::uint16_t handle);

// Searches for files matching pattern (wildcards * and ? in its last
// component), normal, read-only and hidden files only. On success the name
// found (at most 12 characters) stands at offset 30 of state.search_record.
// Returns 1 when a file matches, 0 otherwise.
std::int16_t find_first(const char* pattern);
// Continues the search that the last find_first began. 1 or 0 as above.
std::int16_t find_next();
// The name that the last successful search found, inside search_record.
const char* found_name();

// Writes "d:" + the driver directory + "\" + name into out, which holds
// out_size bytes. Returns false, leaving out empty, when the path does not
// fit or no driver directory has been handed over: such a file cannot be
// opened.
bool driver_path(char* out, std::size_t out_size, const char* name);

// Appends source to the NUL-terminated destination, which holds
// destination_size bytes. Returns false, leaving destination empty, when the
// result would not fit: a cut path would name another file.
bool str_append(char* destination, std::size_t destination_size, const char* source);

// Finds the first occurrence of pattern (length >= 1) wholly inside the
// buffer; returns the byte after it, or null. Bytes compare exactly; NUL is an
// ordinary byte.
const std::uint8_t* mem_search(const std::uint8_t* buffer, std::size_t length,
                               const std::uint8_t* pattern, std::size_t pattern_length);

// Reads one decimal number: leading bytes up to 32 are skipped, a minus sign
// is taken, the first digit of a fraction rounds (by 1 at most). Returns the
// pointer to the first byte after the number. Reading stops at end, too, so
// that a number at the very end of a buffer is never read past.
const std::uint8_t* parse_number(const std::uint8_t* text, const std::uint8_t* end,
                                 std::int16_t& result);

}  // namespace psdrv
