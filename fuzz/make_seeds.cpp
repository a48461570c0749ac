// Makes the seed corpora of the fuzz targets from the project's own files:
//
//   psdrv_fuzz_seeds SOURCE_DIR OUT_DIR
//
// writes OUT_DIR/<target>/ for every target: the example call scripts and
// the scripts of fuzz/seeds/driver_calls_fuzz as call-stream inputs, and as
// they are for the script reader with those of fuzz/seeds/call_script_fuzz; the
// shipped configuration and error strings; the small text seeds kept in
// fuzz/seeds/<target>/; outline fonts, drawings and image files (from the
// example pictures and made in code) in the input forms of their targets.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "call_script.h"
#include "call_stream.h"
#include "fuzz_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_seed(const fs::path& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}
void write_seed(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  write_seed(dir, name, std::string(bytes.begin(), bytes.end()));
}

// The calls of a script as call-stream inputs of at most 60 calls each;
// every part after the first starts with the script's first call, the open.
std::vector<Bytes> call_stream_seeds(const std::string& script, std::uint8_t setup) {
  const psdrv::script::ParsedScript parsed = psdrv::script::parse_script(script);
  std::vector<Bytes> seeds;
  if (parsed.error || parsed.calls.empty()) return seeds;
  constexpr std::size_t kCallsPerSeed = 60;
  // The header: the driver directory, no device faults.
  const Bytes header = {setup, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto put = [](Bytes& out, const psdrv::script::ScriptCall& c) {
    // Images and drawings by the first letter of their file's name, so that
    // a script's different files stay different.
    std::uint8_t choice = 0;
    if (c.opcode == 5 && (c.sub_function == 23 || c.sub_function == 30)) {
      const std::size_t at = c.sub_function == 23 ? 5 : 3;
      if (c.int_in.size() > at + 3) choice = static_cast<std::uint8_t>(c.int_in[at + 3] % 4);
    }
    psdrv::fuzz::write_call(out, c.opcode, c.sub_function, c.int_in, c.pts_in,
                            static_cast<std::int16_t>(c.int_in_count()), static_cast<std::int16_t>(c.pts_in_count()),
                            choice);
  };
  for (std::size_t first = 0; first < parsed.calls.size(); first += kCallsPerSeed) {
    Bytes seed = header;
    if (first > 0) put(seed, parsed.calls.front());
    for (std::size_t i = first; i < parsed.calls.size() && i < first + kCallsPerSeed; ++i) put(seed, parsed.calls[i]);
    seeds.push_back(seed);
  }
  return seeds;
}

void copy_text_seeds(const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (!fs::is_directory(from, error)) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    if (entry.is_regular_file()) write_seed(to, entry.path().filename().string(), read_all(entry.path()));
  }
}

// Image files of the example pictures in 1, 2, 4 and 8 planes, and a few
// made in code with other encoder choices.
std::vector<Bytes> image_files(const fs::path& source) {
  std::vector<Bytes> files;
  for (const char* picture : {"logo.pbm", "shades.pgm"}) {
    std::string error;
    const auto grey = psdrv::encoder::read_pnm((source / "examples" / "pictures" / picture).string(), error);
    if (!grey) continue;
    for (int planes : {1, 2, 4, 8}) files.push_back(psdrv::encoder::encode_picture(psdrv::encoder::to_planes(*grey, planes)));
  }
  psdrv::encoder::EncodeOptions options;
  options.pattern_length = 3;
  options.pixel_width = 2;
  files.push_back(psdrv::fuzz::picture_file(40, 12, 1, options));
  options.replication = false;
  options.patterns = false;
  files.push_back(psdrv::fuzz::picture_file(9, 5, 3, options));
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: psdrv_fuzz_seeds SOURCE_DIR OUT_DIR\n");
    return 2;
  }
  const fs::path source = argv[1];
  const fs::path out = argv[2];

  // The call stream: every example and the scripts kept for the fuzzer,
  // with the shipped configuration, the one that defines fonts and the one
  // of the other choices.
  std::vector<fs::path> scripts;
  for (const fs::path& dir : {source / "examples", source / "fuzz" / "seeds" / "driver_calls_fuzz"}) {
    std::error_code error;
    if (!fs::is_directory(dir, error)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() == ".calls") scripts.push_back(entry.path());
    }
  }
  for (const fs::path& script : scripts) {
    int n = 0;
    for (std::uint8_t setup : {0, 1, 2}) {
      for (const Bytes& seed : call_stream_seeds(read_all(script), setup)) {
        write_seed(out / "driver_calls_fuzz", script.stem().string() + "-" + std::to_string(n++), seed);
      }
    }
  }

  // The call scripts as they are, for the script reader: the same
  // scripts and the text seeds kept beside this program.
  for (const fs::path& script : scripts) {
    write_seed(out / "call_script_fuzz", script.filename().string(), read_all(script));
  }
  copy_text_seeds(source / "fuzz" / "seeds" / "call_script_fuzz", out / "call_script_fuzz");

  // The configuration, font information and error string files: the
  // shipped ones and the text seeds kept beside this program.
  write_seed(out / "config_files_fuzz", "shipped.cnf", read_all(source / "driver" / "POSTSCPT.CNF"));
  write_seed(out / "error_strings_fuzz", "shipped.str", read_all(source / "driver" / "PRTRERR.STR"));
  for (const char* target :
       {"config_files_fuzz", "font_info_fuzz", "error_strings_fuzz", "cups_options_fuzz"}) {
    copy_text_seeds(source / "fuzz" / "seeds" / target, out / target);
  }
  // All font information seeds in one input: font_info_fuzz takes FFh as
  // the end of one file.
  std::string several;
  for (const fs::directory_entry& entry : fs::directory_iterator(out / "font_info_fuzz")) {
    several += (several.empty() ? "" : "\xFF") + read_all(entry.path());
  }
  write_seed(out / "font_info_fuzz", "several", several);

  // Outline fonts behind the flag byte of font_file_fuzz: .PFB (bit 0),
  // .PFA, both files, cut short.
  const std::string pfb = psdrv::fuzz::pfb_font("PsdrvFuzz");
  write_seed(out / "font_file_fuzz", "pfa", "\x00" + psdrv::fuzz::pfa_font("PsdrvFuzz"));
  write_seed(out / "font_file_fuzz", "pfb", "\x01" + pfb);
  write_seed(out / "font_file_fuzz", "pfb-two-pages", "\x05" + pfb);
  write_seed(out / "font_file_fuzz", "pfb-cut", "\x01" + pfb.substr(0, pfb.size() - 30));
  write_seed(out / "font_file_fuzz", "pfa-crlf", std::string("\x00", 1) + "%!PS-AdobeFont-1.0: PsdrvFuzz\r\n" +
                                                     psdrv::fuzz::font_copy_code("PsdrvFuzz", "Times-Roman"));

  // Drawings behind the choice bytes of included_file_fuzz: flags, the
  // rectangle, a binary header's offset and length.
  auto included = [](std::uint8_t flags, const std::string& file, std::size_t section_length) {
    std::string seed(1, static_cast<char>(flags));
    const std::int16_t words[] = {100, 200, 1299, 1099};
    for (std::int16_t w : words) seed += std::string{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
    seed += std::string("\x20\x00\x00\x00", 4);
    const auto length = static_cast<std::uint32_t>(section_length);
    for (int i = 0; i < 4; ++i) seed += static_cast<char>((length >> (8 * i)) & 0xFF);
    return seed + file;
  };
  const std::string plain = psdrv::fuzz::plain_drawing();
  const std::string atend = psdrv::fuzz::atend_drawing();
  // The binary header's section starts at byte 32: 12 bytes of header, 20
  // of padding.
  write_seed(out / "included_file_fuzz", "plain", included(0, plain, 0));
  write_seed(out / "included_file_fuzz", "kept-proportions-clipped", included(3, plain, 0));
  write_seed(out / "included_file_fuzz", "atend", included(0, atend, 0));
  write_seed(out / "included_file_fuzz", "landscape", included(8, atend, 0));
  write_seed(out / "included_file_fuzz", "binary-header",
             included(4, std::string(20, '\0') + plain + "preview", plain.size()));

  // Image files behind the mode byte of image_file_fuzz: bit 7 takes the
  // file as it is, bit 1 the compact form, the rest the placement.
  int n = 0;
  for (const Bytes& file : image_files(source)) {
    for (std::uint8_t mode : {0x80, 0x82, 0x9D}) {
      Bytes seed = {mode};
      seed.insert(seed.end(), file.begin(), file.end());
      write_seed(out / "image_file_fuzz", "image-" + std::to_string(n++), seed);
    }
  }
  return 0;
}
