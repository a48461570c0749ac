// The image reader: blocks of 511 bytes behind one kept byte, the look-ahead
// and give-back across a refill, and white bytes once the file has ended.
#include <gtest/gtest.h>

#include <vector>

#include "config/file_services.h"
#include "core/driver_state.h"
#include "raster/image_header.h"
#include "raster/image_reader.h"
#include "support/driver_fixture.h"

namespace psdrv::test {
namespace {

class ImageReader : public DriverTest {
 protected:
  // Opens a file of size bytes 0, 1, 2, ... (mod 251) and primes the reader.
  void open_data(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
    files.add_file("C:\\DATA", bytes);
    state.image_file = file_open("C:\\DATA");
    img_prime();
  }
  // Reads n bytes and checks that they are the file's bytes from position on.
  void expect_read(std::uint16_t n, std::size_t position, const char* where) {
    std::vector<std::uint8_t> got(n + 1u, 0xEE);
    img_read(n, got.data());
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(got[i], (position + i) % 251) << where << ", byte " << i;
    }
    EXPECT_EQ(got[n], 0xEE) << where << ": written past the count";
  }
};

TEST_F(ImageReader, ReadsEveryByteInOrderAcrossRefills) {
  open_data(3000);
  EXPECT_EQ(state.img_count, 512);
  std::size_t position = 0;
  for (std::uint16_t n : {1, 510, 1, 1, 300, 511, 0, 7, 511, 200}) {
    expect_read(n, position, "sequence");
    position += n;
    // One more byte can always be looked at.
    std::uint8_t next = 0;
    ASSERT_TRUE(img_peek(next));
    EXPECT_EQ(next, position % 251);
  }
}

TEST_F(ImageReader, TheByteJustReadCanBeGivenBackRightAfterARefill) {
  open_data(2000);
  expect_read(511, 0, "up to the last byte of the first read");
  expect_read(1, 511, "the last byte itself refills");
  img_give_back();
  expect_read(2, 511, "given back and read again");
  expect_read(508, 513, "to byte 1021");
  expect_read(1, 1021, "byte 1021");
  expect_read(1, 1022, "byte 1022, the last of the second block");
  img_give_back();
  expect_read(1, 1022, "given back across the second refill");
}

TEST_F(ImageReader, BytesAfterTheEndAreWhite) {
  open_data(600);
  expect_read(511, 0, "first read");
  std::vector<std::uint8_t> got(200, 0xEE);
  img_read(200, got.data());
  for (std::size_t i = 0; i < 89; ++i) EXPECT_EQ(got[i], (511 + i) % 251);
  for (std::size_t i = 89; i < 200; ++i) ASSERT_EQ(got[i], 0) << i;
  EXPECT_EQ(state.img_ended, 1);
  std::uint8_t next = 0;
  EXPECT_FALSE(img_peek(next));
  img_read(5, got.data());
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(img_scan_line_start(), kScanLineDataEnded);
}

TEST_F(ImageReader, AFileThatEndsOnABlockIsNotEndedUntilMoreIsWanted) {
  open_data(512 + 511);
  expect_read(511, 0, "first");
  expect_read(511, 511, "second");
  expect_read(1, 1022, "the last byte");
  EXPECT_EQ(state.img_ended, 0);
  EXPECT_EQ(img_scan_line_start(), kScanLineDataEnded);
}

TEST_F(ImageReader, SwapWordsSwapsEachWordInPlace) {
  std::uint8_t words[] = {1, 2, 3, 4, 5, 6, 0xAA};
  swap_words(3, words);
  EXPECT_EQ(std::vector<std::uint8_t>(words, words + 7), (std::vector<std::uint8_t>{2, 1, 4, 3, 6, 5, 0xAA}));
  swap_words(0, words);
  EXPECT_EQ(words[0], 2);
}

}  // namespace
}  // namespace psdrv::test
