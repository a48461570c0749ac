// The sheet of a document, read from the bounding box among its header
// comments, for psdrv's own runs of Ghostscript.
#include "platform/linux/document_sheet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace psdrv {
namespace {

// Left open on purpose: it ends after a whole line and holds neither a box nor %%EndComments, so
// each case can append its own ending.
constexpr char kHeader[] = "%!PS-Adobe-1.0\r\n%%Title: YAX Document\r\n%%Creator: YAX\r\n"
                           "%%Pages: (atend)\r\n";

TEST(DocumentSheet, ComesFromTheBoundingBoxOfTheHeaderComments) {
  struct Case {
    const char* name;
    std::string document;
    std::optional<SheetSize> sheet;
  };
  // 2000 spaces make one long line in front of the box, which is enough to push it past the part
  // of the document that is searched.
  const std::string late(2000, ' ');
  // A box gives the highest coordinates covered, counted from 0, so the sheet is one larger each
  // way: 611 by 791 becomes 612 by 792.
  const Case cases[] = {
      {"letter", std::string(kHeader) + "%%BoundingBox: 0 0 611 791 \r\n%%EndComments\r\n",
       SheetSize{612, 792}},
      {"tabloid, without CR", "%!PS-Adobe-1.0\n%%BoundingBox: 0 0 791 1223\n", SheetSize{792, 1224}},
      {"no box", std::string(kHeader) + "%%EndComments\r\n", std::nullopt},
      {"a box after the comments", std::string(kHeader) + "%%EndComments\r\n%%BoundingBox: 0 0 9 9\r\n",
       std::nullopt},
      {"a box beyond the first block", std::string(kHeader) + "%" + late + "\r\n%%BoundingBox: 0 0 9 9\r\n",
       std::nullopt},
      {"a box that does not start at the origin", "%%BoundingBox: 10 10 611 791\n", std::nullopt},
      {"a box cut short", "%%BoundingBox: 0 0 611\n", std::nullopt},
      {"a box of words", "%%BoundingBox: (atend)\n", std::nullopt},
      {"a negative box", "%%BoundingBox: 0 0 -5 100\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SheetSize> sheet = document_sheet(c.document);
    // This has to be fatal: past it, a sheet that was found guarantees that c.sheet holds a value
    // too, so both can be dereferenced.
    ASSERT_EQ(sheet.has_value(), c.sheet.has_value());
    if (sheet) {
      EXPECT_EQ(sheet->width, c.sheet->width);
      EXPECT_EQ(sheet->height, c.sheet->height);
    }
  }
}

TEST(DocumentSheet, IsAskedForAsThePageDevicesSize) {
  EXPECT_EQ(sheet_request({792, 1224}), "<< /PageSize [792 1224] >> setpagedevice\n");
}

}  // namespace
}  // namespace psdrv
