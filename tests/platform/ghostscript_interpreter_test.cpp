// The Ghostscript backend of the resident interpreter, spoken to as the
// driver speaks to it: status, messages and blocks, against real files.
#ifdef PSDRV_HAVE_GHOSTSCRIPT

#include "platform/linux/ghostscript_interpreter.h"
#include "platform/linux/ghostscript_library.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/temp_dir.h"

namespace psdrv {
namespace {

constexpr std::uint8_t kErrorBits = kInterpProcessingError | kInterpFatalError;

const std::string kTwoPages =
    "%!PS\n"
    "<< /PageSize [612 792] >> setpagedevice\n"
    "newpath 100 100 moveto 500 700 lineto stroke showpage\n"
    "newpath 100 700 moveto 500 100 lineto stroke showpage\n";

struct ReadMessage {
  std::uint16_t code;
  std::string text;
  std::uint8_t status;
};

class GhostscriptBackend : public ::testing::Test {
 protected:
  std::string pdf() const { return dir.at("out.pdf"); }

  // Sends text in blocks of block_size bytes; returns the status bits of
  // every reply or'ed together.
  static std::uint8_t send(GhostscriptInterpreter& gs, const std::string& text,
                           std::size_t block_size = 1024) {
    std::uint8_t bits = 0;
    for (std::size_t at = 0; at < text.size(); at += block_size) {
      const std::string block = text.substr(at, block_size);
      bits |= gs.send_block(reinterpret_cast<const std::uint8_t*>(block.data()),
                            static_cast<std::uint16_t>(block.size()), 0)
                  .status;
    }
    return bits;
  }
  static std::uint8_t end_of_job(GhostscriptInterpreter& gs) {
    return gs.send_block(nullptr, 0, 1).status;
  }
  // Every message waiting, read as the driver reads them.
  static std::vector<ReadMessage> read_all(GhostscriptInterpreter& gs) {
    std::vector<ReadMessage> read;
    while ((gs.status().status & kInterpMessageWaiting) != 0 && read.size() < 1000) {
      std::uint8_t buffer[kInterpreterMessageSize + 1] = {};
      const InterpreterReply reply = gs.read_message(buffer);
      read.push_back({reply.code, reinterpret_cast<const char*>(buffer), reply.status});
    }
    return read;
  }
  static std::string joined(const std::vector<ReadMessage>& messages) {
    std::string text;
    for (const ReadMessage& m : messages) text += m.text + "\n";
    return text;
  }
  // A message group: opened by 8103h, closed by 8104h, nothing after it.
  static void expect_one_group(const std::vector<ReadMessage>& messages) {
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.front().code, kMessageGroupStart);
    EXPECT_EQ(messages.back().code, kMessageGroupEnd);
    for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
      EXPECT_NE(messages[i].code, kMessageGroupStart);
      EXPECT_NE(messages[i].code, kMessageGroupEnd);
    }
    for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
      EXPECT_EQ(messages[i].status & (kInterpAgain | kInterpMessageWaiting),
                kInterpAgain | kInterpMessageWaiting)
          << "more follows message " << i;
    }
    EXPECT_EQ(messages.back().status & kInterpMessageWaiting, 0);
  }

  test::TempDir dir;
};

TEST_F(GhostscriptBackend, AJobSentInBlocksBecomesThePdf) {
  GhostscriptInterpreter gs("pdfwrite", pdf());
  EXPECT_TRUE(gs.vector_set());
  const InterpreterReply idle = gs.status();
  EXPECT_EQ(idle.status, kInterpReady);
  EXPECT_FALSE(idle.carry);
  EXPECT_FALSE(gs.job_running()) << "no instance before the first block";

  // Blocks of 7 bytes cut tokens and lines apart.
  EXPECT_EQ(send(gs, kTwoPages, 7), kInterpReady);
  EXPECT_TRUE(gs.job_running());
  EXPECT_EQ(dir.read("out.pdf").find("%%EOF"), std::string::npos) << "finished at the mark";
  EXPECT_EQ(end_of_job(gs), kInterpReady);
  EXPECT_FALSE(gs.job_running());
  const std::string written = dir.read("out.pdf");
  EXPECT_TRUE(written.starts_with("%PDF-"));
  EXPECT_NE(written.find("%%EOF"), std::string::npos);
  EXPECT_TRUE(read_all(gs).empty());
}

TEST_F(GhostscriptBackend, AnEmptyJobMakesNothing) {
  dir.write("out.pdf", "an earlier document");
  GhostscriptInterpreter gs("pdfwrite", pdf());
  EXPECT_EQ(end_of_job(gs), kInterpReady);
  EXPECT_EQ(end_of_job(gs), kInterpReady);
  EXPECT_FALSE(gs.job_running());
  EXPECT_EQ(dir.read("out.pdf"), "an earlier document");
}

TEST_F(GhostscriptBackend, APostScriptErrorIsBit4WithItsTextAsAGroup) {
  GhostscriptInterpreter gs("pdfwrite", pdf());
  const std::uint8_t bits = send(gs, "%!PS\n10 10 moveto psdrvundefinedname\n");
  EXPECT_EQ(bits, kInterpReady | kInterpProcessingError | kInterpMessageWaiting);
  EXPECT_FALSE(gs.job_running()) << "an instance that has seen an error is ended";

  const std::vector<ReadMessage> messages = read_all(gs);
  expect_one_group(messages);
  EXPECT_NE(joined(messages).find("undefined"), std::string::npos) << joined(messages);
  EXPECT_NE(joined(messages).find("psdrvundefinedname"), std::string::npos);
  EXPECT_NE(gs.take_text().find("undefined in psdrvundefinedname"), std::string::npos);

  // The rest of the job is dropped; the mark ends it without a new error.
  EXPECT_EQ(send(gs, kTwoPages), kInterpReady);
  EXPECT_FALSE(gs.job_running());
  EXPECT_EQ(end_of_job(gs), kInterpReady);
  EXPECT_EQ(gs.take_text(), "");
}

TEST_F(GhostscriptBackend, AnErrorInTheLastTokenShowsAtTheEndOfTheJob) {
  GhostscriptInterpreter gs("pdfwrite", pdf());
  EXPECT_EQ(send(gs, "%!PS\nshowpage psdrvundefinedname"), kInterpReady);
  EXPECT_EQ(end_of_job(gs), kInterpReady | kInterpProcessingError | kInterpMessageWaiting);
  expect_one_group(read_all(gs));
}

TEST_F(GhostscriptBackend, ADeviceThatCannotStartIsFatal) {
  GhostscriptInterpreter gs("psdrvnosuchdevice", pdf());
  const std::uint8_t bits = send(gs, kTwoPages, 16);
  EXPECT_EQ(bits & kErrorBits, kInterpFatalError);
  EXPECT_NE(bits & kInterpMessageWaiting, 0);
  EXPECT_FALSE(gs.job_running());
  const std::vector<ReadMessage> messages = read_all(gs);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().code, kMessageGroupStart);
  EXPECT_NE(joined(messages).find("psdrvnosuchdevice"), std::string::npos) << joined(messages);
  EXPECT_EQ(end_of_job(gs), kInterpReady);
}

TEST_F(GhostscriptBackend, QuitEndsTheJobAndTheRestIsDropped) {
  GhostscriptInterpreter gs("pdfwrite", pdf());
  EXPECT_EQ(send(gs, kTwoPages + "quit psdrvundefinedname\n") & kErrorBits, 0);
  EXPECT_FALSE(gs.job_running());
  EXPECT_TRUE(dir.read("out.pdf").starts_with("%PDF-")) << "the job's output is complete";
  EXPECT_EQ(send(gs, "psdrvundefinedname\n"), kInterpReady) << "dropped, not a new job";
  EXPECT_EQ(end_of_job(gs), kInterpReady);
  EXPECT_FALSE(gs.job_running());
}

TEST_F(GhostscriptBackend, OutputBecomesMessagesOfAtMost80Bytes) {
  GhostscriptInterpreter gs("pdfwrite", pdf());
  const std::string long_line(100, 'a');
  EXPECT_EQ(send(gs, "(first\\n) print (" + long_line + "\\n) print flush\n"),
            kInterpReady | kInterpMessageWaiting);
  const std::vector<ReadMessage> messages = read_all(gs);
  expect_one_group(messages);
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].text, "first");
  EXPECT_EQ(messages[1].text, std::string(80, 'a'));
  EXPECT_EQ(messages[2].text, std::string(20, 'a'));
  EXPECT_EQ(messages[3].text, "");
  const InterpreterReply nothing_left = [&] {
    std::uint8_t buffer[kInterpreterMessageSize];
    return gs.read_message(buffer);
  }();
  EXPECT_EQ(nothing_left.status, kInterpReady);
  EXPECT_EQ(end_of_job(gs), kInterpReady);
  EXPECT_EQ(gs.take_text(), "first\n" + long_line + "\n");
}

TEST_F(GhostscriptBackend, TheHostTextIsBounded) {
  GhostscriptInterpreter gs("pdfwrite", pdf());
  send(gs, "0 1 69999 { pop (a) print } for flush\n");
  end_of_job(gs);
  const std::string text = gs.take_text();
  const std::size_t kept = GhostscriptInterpreter::kMaxHostText;
  EXPECT_EQ(text.substr(0, kept), std::string(kept, 'a'));
  EXPECT_EQ(text.substr(kept), "\n[" + std::to_string(70000 - kept) +
                                   " more bytes of output left out]\n");
  const std::vector<ReadMessage> messages = read_all(gs);
  EXPECT_LE(messages.size(), GhostscriptInterpreter::kMaxGroupMessages);
  expect_one_group(messages);
}

TEST_F(GhostscriptBackend, OneInstanceAtATime) {
  GhostscriptInterpreter first("pdfwrite", dir.at("first.pdf"));
  GhostscriptInterpreter second("pdfwrite", dir.at("second.pdf"));
  EXPECT_EQ(send(first, kTwoPages), kInterpReady);
  const std::uint8_t refused = send(second, kTwoPages);
  EXPECT_EQ(refused & kErrorBits, kInterpFatalError);
  EXPECT_NE(second.take_text().find("only one instance"), std::string::npos);
  expect_one_group(read_all(second));
  EXPECT_EQ(end_of_job(second), kInterpReady);

  EXPECT_EQ(end_of_job(first), kInterpReady);
  EXPECT_EQ(send(second, kTwoPages), kInterpReady) << "free again";
  EXPECT_EQ(end_of_job(second), kInterpReady);
  EXPECT_TRUE(dir.read("first.pdf").starts_with("%PDF-"));
  EXPECT_TRUE(dir.read("second.pdf").starts_with("%PDF-"));
}

TEST_F(GhostscriptBackend, AJobLeftRunningEndsWithTheBackend) {
  {
    GhostscriptInterpreter gs("pdfwrite", pdf());
    send(gs, kTwoPages);
    EXPECT_TRUE(gs.job_running());
  }
  EXPECT_TRUE(dir.read("out.pdf").starts_with("%PDF-"));
}

TEST_F(GhostscriptBackend, NothingReachesTheProcessOutput) {
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(STDOUT_FILENO);
  const int saved_err = dup(STDERR_FILENO);
  const int sink = open(dir.at("fd-output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(sink, 0);
  dup2(sink, STDOUT_FILENO);
  dup2(sink, STDERR_FILENO);
  {
    GhostscriptInterpreter gs("pdfwrite", pdf());
    send(gs, "(to stdout\\n) print (%stderr) (w) file (to stderr\\n) writestring\n" + kTwoPages);
    end_of_job(gs);
    send(gs, "psdrvundefinedname\n");
    end_of_job(gs);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  close(saved_out);
  close(saved_err);
  close(sink);
  EXPECT_EQ(dir.read("fd-output"), "");
}

// The library is loaded by the first job, not with the program: the one
// it was built against loads, and one that cannot be loaded says why.
TEST(GhostscriptLibrary, IsLoadedByNameOrSaysWhyNot) {
  std::string error;
  EXPECT_NE(ghostscript_library(error), nullptr) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(load_ghostscript_library("libpsdrv-no-such-library.so.0", error), nullptr);
  EXPECT_NE(error.find("libpsdrv-no-such-library.so.0"), std::string::npos) << error;
}

}  // namespace
}  // namespace psdrv

#endif  // PSDRV_HAVE_GHOSTSCRIPT
