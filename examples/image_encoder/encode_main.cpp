// psdrv-image-encode: writes an image file of bit planes from a PBM or PGM
// picture.
//
//   psdrv-image-encode [--planes N] [--pattern-length P] [--pixel W:H]
//                      [--no-replication] [--no-patterns] PICTURE OUTPUT
//
// One plane (the default) is a black-and-white image: PBM pixels as they
// are, PGM samples below half of the maximum black. With 2 to 8 planes the
// image is a grey image of 2^N levels.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "image_file_writer.h"
#include "plane_picture.h"

namespace {

int usage(const char* message) {
  std::fprintf(stderr,
               "psdrv-image-encode: %s\n"
               "usage: psdrv-image-encode [--planes N] [--pattern-length P] [--pixel W:H]\n"
               "                          [--no-replication] [--no-patterns] PICTURE OUTPUT\n",
               message);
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
