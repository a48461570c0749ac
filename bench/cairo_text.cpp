// The graphic text through cairo: the twelve URW faces that stand for
// Courier, Helvetica and Times with their bold and italic styles, loaded
// once through FreeType; every line selects its face and size, moves to its
// baseline and shows its string.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>
#include <string>

#include "cairo_peers.h"
#include "workloads.h"

namespace psdrv::bench {
namespace {

// The URW files of a face, by effects: plain, bold, italic, bold italic.
struct FaceFiles {
  int face;
  std::array<const char*, 4> files;
};

constexpr FaceFiles kFaceFiles[] = {
    {kCourier, {"NimbusMonoPS-Regular", "NimbusMonoPS-Bold", "NimbusMonoPS-Italic", "NimbusMonoPS-BoldItalic"}},
    {kHelvetica, {"NimbusSans-Regular", "NimbusSans-Bold", "NimbusSans-Italic", "NimbusSans-BoldItalic"}},
    {kTimes, {"NimbusRoman-Regular", "NimbusRoman-Bold", "NimbusRoman-Italic", "NimbusRoman-BoldItalic"}},
};

constexpr int style_of(int effects) {
  return ((effects & kTextBold) != 0 ? 1 : 0) + ((effects & kTextItalic) != 0 ? 2 : 0);
}

const cairo_user_data_key_t kFreeTypeFace{};

class CairoText final : public TextCanvas {
 public:
  CairoText(cairo_t* cr, FT_Library library) : cr_(cr), library_(library) {
    cairo_scale(cr_, kPointsPerUnit, kPointsPerUnit);
  }
  ~CairoText() override {
    for (auto& styles : faces_) {
      for (cairo_font_face_t* face : styles) {
        if (face != nullptr) cairo_font_face_destroy(face);
      }
    }
  }
  CairoText(const CairoText&) = delete;
  CairoText& operator=(const CairoText&) = delete;

  bool load(const std::string& font_dir) {
    for (std::size_t f = 0; f < std::size(kFaceFiles); ++f) {
      for (std::size_t s = 0; s < 4; ++s) {
        const std::string path = font_dir + "/" + kFaceFiles[f].files[s] + ".t1";
        FT_Face ft = nullptr;
        if (FT_New_Face(library_, path.c_str(), 0, &ft) != 0) {
          std::fprintf(stderr, "psdrv_cairo: cannot load %s\n", path.c_str());
          return false;
        }
        cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, 0);
        // The FreeType face lives as long as cairo's.
        cairo_font_face_set_user_data(face, &kFreeTypeFace, ft,
                                      [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
        faces_[f][s] = face;
      }
    }
    return true;
  }

  void line(int face, int effects, int points, int x, int y, std::string_view text) override {
    cairo_set_font_face(cr_, face_of(face, effects));
    // Points in the drawing's units of 1/300 inch.
    cairo_set_font_size(cr_, points / kPointsPerUnit);
    cairo_move_to(cr_, x, y);
    text_.assign(text);
    cairo_show_text(cr_, text_.c_str());
  }
  void end_page() override { cairo_show_page(cr_); }

 private:
  cairo_font_face_t* face_of(int face, int effects) const {
    std::size_t f = 0;
    while (f + 1 < std::size(kFaceFiles) && kFaceFiles[f].face != face) ++f;
    return faces_[f][static_cast<std::size_t>(style_of(effects))];
  }

  cairo_t* cr_;
  FT_Library library_;
  std::array<std::array<cairo_font_face_t*, 4>, std::size(kFaceFiles)> faces_{};
  std::string text_;
};

}  // namespace

int cairo_graphic_text(cairo_t* cr, const char* font_dir, int scale) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "psdrv_cairo: cannot start FreeType\n");
    return 1;
  }
  int result = 1;
  {
    CairoText canvas(cr, library);
    if (canvas.load(font_dir)) {
      draw_graphic_text(scale, canvas);
      result = 0;
    }
  }
  // The faces go with the surface; the library stays until the process ends.
  return result;
}

}  // namespace psdrv::bench
