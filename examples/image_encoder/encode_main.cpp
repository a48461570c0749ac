// psdrv-image-encode: writes an image file of bit planes, which the bit
// image escape draws, from a PBM, PGM or PPM picture.
//
//   psdrv-image-encode [--planes N] [--pattern-length P] [--pixel W:H]
//                      [--no-replication] [--no-patterns] PICTURE OUTPUT
//
// One plane (the default) is a black-and-white image: PBM pixels as they
// are, grey samples below half of the maximum black. With 2 to 8 planes the
// image is a grey image of 2^N levels. A PPM picture is taken as grey, by
// the luminance of its pixels; samples of 16 bits are scaled to 8.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "image_file_writer.h"
#include "plane_picture.h"

namespace {

constexpr char kUsage[] =
    "usage: psdrv-image-encode [--planes N] [--pattern-length P] [--pixel W:H]\n"
    "                          [--no-replication] [--no-patterns] PICTURE OUTPUT\n";

constexpr char kHelp[] =
    "Writes an image file of bit planes, which the bit image escape (escape 23)\n"
    "of the PostScript printer driver draws, from PICTURE: a PBM, PGM or PPM file\n"
    "(plain or raw). A PPM picture is taken as grey, by the luminance of its\n"
    "pixels; samples of 16 bits are scaled to 8.\n"
    "\n"
    "  --planes N          1 (the default): black and white, a sample below half\n"
    "                      of the maximum is black; 2 to 8: grey in 2^N levels\n"
    "  --pattern-length P  the bytes of the pattern that a pattern run repeats,\n"
    "                      1 to 255 (default 1)\n"
    "  --pixel W:H         the width and height of a pixel in the file's header,\n"
    "                      which give the image its aspect (default 1:1)\n"
    "  --no-replication    no records that stand for repeated scan lines\n"
    "  --no-patterns       no pattern runs: solid runs and bit strings only\n"
    "  --help              show this text\n";

int usage(const char* message) {
  std::fprintf(stderr, "psdrv-image-encode: %s\n%s", message, kUsage);
  return 2;
}

bool number_in(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  psdrv::encoder::EncodeOptions options;
  int planes = 1;
  std::string files[2];
  int file_count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::printf("%s\n%s", kUsage, kHelp);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (arg == "--planes" && has_value) {
      if (!number_in(argv[++i], 1, 8, planes)) return usage("--planes takes 1 to 8");
    } else if (arg == "--pattern-length" && has_value) {
      if (!number_in(argv[++i], 1, 255, options.pattern_length)) {
        return usage("--pattern-length takes 1 to 255");
      }
    } else if (arg == "--pixel" && has_value) {
      const std::string value = argv[++i];
      const std::size_t colon = value.find(':');
      if (colon == std::string::npos ||
          !number_in(value.substr(0, colon).c_str(), 1, 32767, options.pixel_width) ||
          !number_in(value.substr(colon + 1).c_str(), 1, 32767, options.pixel_height)) {
        return usage("--pixel takes W:H, each 1 to 32767");
      }
    } else if (arg == "--no-replication") {
      options.replication = false;
    } else if (arg == "--no-patterns") {
      options.patterns = false;
    } else if (!arg.empty() && arg[0] == '-') {
      return usage(("unknown option " + arg).c_str());
    } else if (file_count < 2) {
      files[file_count++] = arg;
    } else {
      return usage("too many files");
    }
  }
  if (file_count != 2) return usage("a picture and an output file are needed");

  std::string error;
  const auto picture = psdrv::encoder::read_pnm(files[0], error);
  if (!picture) {
    std::fprintf(stderr, "psdrv-image-encode: %s: %s\n", files[0].c_str(), error.c_str());
    return 1;
  }
  const auto bytes = psdrv::encoder::encode_picture(psdrv::encoder::to_planes(*picture, planes), options);
  std::ofstream out(files[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "psdrv-image-encode: cannot write %s\n", files[1].c_str());
    return 1;
  }
  return 0;
}
