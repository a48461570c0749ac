// The Ghostscript backend of the resident interpreter, spoken to as the
// driver speaks to it: status, messages and blocks, against real files.
#ifdef PSDRV_HAVE_GHOSTSCRIPT

#include "platform/linux/ghostscript_interpreter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "support/render.h"

namespace psdrv {
namespace {

constexpr std::uint8_t kErrorBits = kInterpProcessingError | kInterpFatalError;

// The worker program of the build.
constexpr char kWorker[] = PSDRV_INTERPRETER_WORKER;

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
  // Status requests, as the driver makes one before each block, until the
  // worker has answered every block; their bits or'ed together.
  static std::uint8_t until_answered(GhostscriptInterpreter& gs) {
    std::uint8_t bits = 0;
    for (int tries = 0; tries < 2000 && !gs.all_answered(); ++tries) {
      bits |= gs.status().status;
      usleep(5000);
    }
    EXPECT_TRUE(gs.all_answered());
    return static_cast<std::uint8_t>(bits | gs.status().status);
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
  GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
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
  GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
  EXPECT_EQ(end_of_job(gs), kInterpReady);
  EXPECT_EQ(end_of_job(gs), kInterpReady);
  EXPECT_FALSE(gs.job_running());
  EXPECT_EQ(dir.read("out.pdf"), "an earlier document");
}

// The blocks go to the worker without waiting for it to run them; an error
// shows with the first status or send after the worker's answer.
TEST_F(GhostscriptBackend, APostScriptErrorIsBit4WithItsTextAsAGroup) {
  GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
  const std::uint8_t bits = send(gs, "%!PS\n10 10 moveto psdrvundefinedname\n") | until_answered(gs);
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
  GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
  EXPECT_EQ(send(gs, "%!PS\nshowpage psdrvundefinedname"), kInterpReady);
  EXPECT_EQ(end_of_job(gs), kInterpReady | kInterpProcessingError | kInterpMessageWaiting);
  expect_one_group(read_all(gs));
}

// The place of an error: the line that ran when it arose, whatever its
// line end, as bytes of the job's data over all its blocks, also when
// blocks went after it before the worker answered, and a line that blocks
// cut.
TEST_F(GhostscriptBackend, AnErrorTellsItsLineInTheJobsData) {
  struct Case {
    const char* name;
    std::vector<std::string> blocks;  // after a first block "%!PS\n"
    std::string failing_line;
  };
  const Case cases[] = {
      {"LF", {"10 10 moveto\npsdrvundefinedname 1 2\n3 4 moveto\n"}, "psdrvundefinedname 1 2\n"},
      {"CR LF", {"10 10 moveto\r\npsdrvundefinedname\r\n3 4\r\n"}, "psdrvundefinedname\r\n"},
      {"CR", {"10 10 moveto\rpsdrvundefinedname\r3 4\r"}, "psdrvundefinedname\r"},
      {"a line the blocks cut", {"10 10 moveto\n1 2 psdrvundef", "inedname 3\n4 5\n"},
       "1 2 psdrvundefinedname 3\n"},
      {"blocks behind it", {"psdrvundefinedname\n1 2\n", "3 4\n", "5 6\n", "7 8\n"}, "psdrvundefinedname\n"},
      {"a name that only the data's end ends", {"10 10 moveto psdrvundefinedname"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
    EXPECT_FALSE(gs.take_error_place()) << "none before an error";
    std::string job = "%!PS\n";
    EXPECT_EQ(send(gs, job) | until_answered(gs), kInterpReady);
    EXPECT_FALSE(gs.take_error_place()) << "none without an error";
    std::uint8_t bits = 0;
    for (const std::string& block : c.blocks) {
      job += block;
      bits |= send(gs, block);
    }
    bits |= until_answered(gs);
    if (c.failing_line.empty()) {
      EXPECT_EQ(bits, kInterpReady);
      EXPECT_FALSE(gs.take_error_place());
      EXPECT_NE(end_of_job(gs) & kInterpProcessingError, 0);
      const std::optional<GhostscriptInterpreter::ErrorPlace> place = gs.take_error_place();
      ASSERT_TRUE(place);
      EXPECT_EQ(place->kind, GhostscriptInterpreter::ErrorPlace::Kind::kJobEnd);
      continue;
    }
    EXPECT_NE(bits & kInterpProcessingError, 0);
    const std::optional<GhostscriptInterpreter::ErrorPlace> place = gs.take_error_place();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->kind, GhostscriptInterpreter::ErrorPlace::Kind::kLine);
    EXPECT_EQ(job.substr(place->from, place->to - place->from), c.failing_line);
    EXPECT_LE(place->to, place->handed);
    EXPECT_LE(place->handed, job.size());
    EXPECT_FALSE(gs.take_error_place()) << "taken once";
  }
}

TEST_F(GhostscriptBackend, ADeviceThatCannotStartIsFatal) {
  GhostscriptInterpreter gs(kWorker, "psdrvnosuchdevice", pdf());
  const std::uint8_t bits = send(gs, kTwoPages, 16) | until_answered(gs);
  EXPECT_EQ(bits & kErrorBits, kInterpFatalError);
  EXPECT_NE(bits & kInterpMessageWaiting, 0);
  EXPECT_FALSE(gs.job_running());
  const std::vector<ReadMessage> messages = read_all(gs);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().code, kMessageGroupStart);
  EXPECT_NE(joined(messages).find("psdrvnosuchdevice"), std::string::npos) << joined(messages);
  EXPECT_FALSE(gs.take_error_place()) << "a job that never ran has no place";
  EXPECT_EQ(end_of_job(gs), kInterpReady);
}

TEST_F(GhostscriptBackend, QuitEndsTheJobAndTheRestIsDropped) {
  GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
  EXPECT_EQ((send(gs, kTwoPages + "quit psdrvundefinedname\n") | until_answered(gs)) & kErrorBits, 0);
  EXPECT_FALSE(gs.job_running());
  EXPECT_TRUE(dir.read("out.pdf").starts_with("%PDF-")) << "the job's output is complete";
  EXPECT_EQ(send(gs, "psdrvundefinedname\n"), kInterpReady) << "dropped, not a new job";
  EXPECT_EQ(end_of_job(gs), kInterpReady);
  EXPECT_FALSE(gs.job_running());
}

TEST_F(GhostscriptBackend, OutputBecomesMessagesOfAtMost80Bytes) {
  GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
  const std::string long_line(100, 'a');
  EXPECT_EQ(send(gs, "(first\\n) print (" + long_line + "\\n) print flush\n") | until_answered(gs),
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
  GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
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

// Each job has a worker process, and so an instance, of its own: two jobs
// run at once.
TEST_F(GhostscriptBackend, TwoJobsRunAtOnce) {
  GhostscriptInterpreter first(kWorker, "pdfwrite", dir.at("first.pdf"));
  GhostscriptInterpreter second(kWorker, "pdfwrite", dir.at("second.pdf"));
  EXPECT_EQ(send(first, kTwoPages), kInterpReady);
  EXPECT_EQ(send(second, kTwoPages), kInterpReady);
  EXPECT_TRUE(first.job_running());
  EXPECT_TRUE(second.job_running());
  EXPECT_EQ(end_of_job(second), kInterpReady);
  EXPECT_EQ(end_of_job(first), kInterpReady);
  EXPECT_TRUE(dir.read("first.pdf").starts_with("%PDF-"));
  EXPECT_TRUE(dir.read("second.pdf").starts_with("%PDF-"));
}

TEST_F(GhostscriptBackend, AJobLeftRunningEndsWithTheBackend) {
  {
    GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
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
    GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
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

// A job that keeps the interpreter busy beyond the time limit is ended as
// a processing error, with its reason, once the backend waits for it: at
// the end of the job, or when the channel to the worker is full; the rest
// of the job is dropped, and the next job runs as ever.
TEST_F(GhostscriptBackend, AJobBeyondTheTimeLimitEndsAsAProcessingError) {
  // More than the worker takes in one run and the channel holds.
  const std::string filling(4 * 1024 * 1024, ' ');
  for (const bool fill : {false, true}) {
    SCOPED_TRACE(fill ? "the channel full" : "at the end of the job");
    GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
    gs.set_timeout_seconds(1);
    EXPECT_EQ(send(gs, kTwoPages), kInterpReady);
    EXPECT_EQ(send(gs, "{} loop\n"), kInterpReady) << "taken: the job runs on";
    const std::uint8_t ended = fill ? send(gs, filling) : end_of_job(gs);
    EXPECT_EQ(ended, kInterpReady | kInterpProcessingError | kInterpMessageWaiting);
    EXPECT_FALSE(gs.job_running());
    expect_one_group(read_all(gs));
    EXPECT_NE(gs.take_text().find("the job kept the interpreter busy for more than 1 second (the "
                                  "interpreter's time limit) and was ended"),
              std::string::npos);
    // No answer can tell the line: the worker's record of where it runs does.
    const std::optional<GhostscriptInterpreter::ErrorPlace> place = gs.take_error_place();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->kind, GhostscriptInterpreter::ErrorPlace::Kind::kLine);
    EXPECT_EQ(place->from, kTwoPages.size());
    EXPECT_EQ(place->to, kTwoPages.size() + std::string("{} loop\n").size());
    EXPECT_GE(place->handed, place->to);
    if (fill) {
      EXPECT_EQ(send(gs, kTwoPages), kInterpReady) << "the rest of the job is dropped";
      EXPECT_EQ(end_of_job(gs), kInterpReady);
    }
    EXPECT_EQ(send(gs, kTwoPages), kInterpReady);
    EXPECT_EQ(end_of_job(gs), kInterpReady);
    EXPECT_TRUE(dir.read("out.pdf").starts_with("%PDF-"));
  }
}

// An interrupt that stays.
class Interrupted final : public InterruptService {
 public:
  bool now = false;
  bool requested() override { return now; }
};

// The user's interrupt gives a busy job a moment, then ends it when the
// backend waits for it: no error, the mark is "not taken", so that the
// driver's own wait ends without an alert. A job that answers in that
// moment is finished.
TEST_F(GhostscriptBackend, AnInterruptEndsABusyJob) {
  Interrupted interrupts;
  GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
  gs.set_interrupts(&interrupts);
  EXPECT_EQ(send(gs, kTwoPages), kInterpReady);
  interrupts.now = true;
  EXPECT_EQ(end_of_job(gs), kInterpReady) << "a job that answers is not ended";
  EXPECT_TRUE(dir.read("out.pdf").starts_with("%PDF-"));
  EXPECT_EQ(send(gs, kTwoPages + "{} loop\n"), kInterpReady);
  EXPECT_EQ(end_of_job(gs), kInterpReady | kInterpAgain | kInterpMessageWaiting);
  EXPECT_FALSE(gs.job_running());
  EXPECT_NE(gs.take_text().find("the job was ended at the user's interrupt"), std::string::npos);
}

// A document cannot choose where the device writes: an OutputFile it
// names, %stdout above all, is refused or ignored, and its pages stay in
// the host's output file.
TEST_F(GhostscriptBackend, TheDocumentCannotMoveTheOutput) {
  const std::string drawing = "newpath 100 100 moveto 500 700 lineto stroke showpage\n";
  struct Case {
    std::string attempt;
    bool refused;  // a PostScript error, else ignored
  };
  const Case cases[] = {
      {"<< /OutputFile (%stdout) >> setpagedevice\n" + drawing, false},
      {"<< /OutputFile (" + dir.at("elsewhere.pdf") + ") >> setpagedevice\n" + drawing, false},
      {"mark /OutputFile (%stdout) currentdevice putdeviceprops setdevice\n" + drawing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attempt);
    GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
    const std::uint8_t bits = send(gs, "%!PS\n" + c.attempt) | end_of_job(gs);
    EXPECT_EQ((bits & kInterpProcessingError) != 0, c.refused);
    const std::string text = gs.take_text();
    EXPECT_EQ(text.find("%PDF"), std::string::npos) << text.substr(0, 200);
    EXPECT_FALSE(dir.exists("elsewhere.pdf"));
    // The host's file holds the job's page, with its line unless the job
    // stopped at the refusal.
    test::RenderOptions options;
    options.check_stacks = false;
    const test::RenderResult written = test::render_postscript_file(pdf(), options);
    ASSERT_TRUE(written.ok) << written.log;
    ASSERT_EQ(written.pages.size(), 1u);
    EXPECT_EQ(test::blank(written.pages[0]), c.refused);
  }
}

// A document may write, truncate, rename and delete files in its temporary
// directory only, which is the job's own, removed when the job ends; the
// files of the user's temporary directory stay as they were.
TEST_F(GhostscriptBackend, TheJobsTemporaryDirectoryIsItsOwn) {
  const std::string saved = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
  dir.make_dir("tmp");
  setenv("TMPDIR", dir.at("tmp").c_str(), 1);
  dir.write("tmp/keep", "the user's file");
  const std::string victim = dir.at("tmp/keep");
  {
    GhostscriptInterpreter gs(kWorker, "pdfwrite", pdf());
    send(gs, "%!PS\n"
             "{ (" + victim + ") deletefile } stopped pop\n"
             "{ (" + victim + ") (w) file closefile } stopped pop\n"
             "{ (" + dir.at("tmp/made") + ") (w) file closefile } stopped pop\n"
             "{ (TMPDIR) getenv pop (/mine) concatstrings (w) file dup (x) writestring closefile }"
             " stopped pop\n" +
             kTwoPages);
    EXPECT_EQ(end_of_job(gs) & kErrorBits, 0);
  }
  if (saved.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", saved.c_str(), 1);
  }
  EXPECT_EQ(dir.read("tmp/keep"), "the user's file");
  EXPECT_FALSE(dir.exists("tmp/made"));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.at("tmp"))) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"keep"}) << "the job's own directory is removed";
}

}  // namespace
}  // namespace psdrv

#endif  // PSDRV_HAVE_GHOSTSCRIPT
