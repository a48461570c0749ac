// The fixture of tests that print what the driver wrote: the real DOS file
// services, drive C a scratch directory that receives the document, drive D
// the shipped driver directory with its preamble. Calls go through the entry
// as in DocumentTest; document() is the file once the workstation is closed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/linux_dos_files.h"
#include "support/document_fixture.h"
#include "support/render.h"

namespace psdrv::test {

class PrintedDocumentTest : public DocumentTest {
 protected:
  PrintedDocumentTest();
  ~PrintedDocumentTest() override;

  // The document file as it stands.
  std::string document() const;
  // The host path of the document file, for the interpreter.
  std::string document_path() const;
  // Closes the workstation and prints the document at dpi; expects it to
  // print without error on that many pages.
  std::vector<RasterPage> print_document(std::size_t pages, int dpi);

  std::filesystem::path root;
  LinuxDosFiles dos_files;
};

}  // namespace psdrv::test
