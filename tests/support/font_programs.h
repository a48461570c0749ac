// Outline font files made in code for tests and fuzz targets: the segments
// of a .PFB file, the eexec encryption of Type 1 fonts, and small fonts in
// both forms that define a name as a copy of a standard font, so that a
// printer can set text in them.
#pragma once

#include <cstdint>
#include <string>

namespace psdrv::test {

// One segment of a .PFB file: marker, type, length (least significant byte
// first) and the bytes.
inline std::string pfb_segment(std::uint8_t type, const std::string& bytes) {
  std::string out = {static_cast<char>(0x80), static_cast<char>(type)};
  const auto length = static_cast<std::uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
  return out + bytes;
}

// The end segment.
inline std::string pfb_end() { return std::string("\x80\x03", 2); }

// The eexec encryption of Type 1 fonts, so that a data segment is what a
// printer's eexec decrypts.
inline std::string eexec_encrypted(const std::string& plain) {
  std::uint16_t r = 55665;
  std::string out;
  for (char p : plain) {
    const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(p) ^ (r >> 8));
    out += static_cast<char>(c);
    r = static_cast<std::uint16_t>((c + r) * 52845u + 22719u);
  }
  return out;
}

// A font program that defines name as a copy of a standard font.
inline std::string font_copy_code(const std::string& name, const char* base) {
  return "/" + name + " /" + base +
         " findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
         "/FontName /" + name + " def currentdict end definefont pop\n";
}

inline std::string pfa_font(const std::string& name, const char* base = "Helvetica") {
  return "%!PS-AdobeFont-1.0: " + name + " 001.000\n" + font_copy_code(name, base);
}

// A .PFB file as Type 1 fonts are made: clear text, an encrypted data
// segment, the zeros and cleartomark, the end segment.
inline std::string pfb_font(const std::string& name, const char* base = "Courier") {
  std::string zeros;
  for (int i = 0; i < 8; ++i) zeros += std::string(64, '0') + "\n";
  return pfb_segment(1, "%!PS-AdobeFont-1.0: " + name + " 001.000\ncurrentfile eexec\n") +
         pfb_segment(2, eexec_encrypted("\x01\x02\x03\x04" + font_copy_code(name, base) +
                                        "mark currentfile closefile\n")) +
         pfb_segment(1, "\n" + zeros + "cleartomark\n") + pfb_end();
}

}  // namespace psdrv::test
