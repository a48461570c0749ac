// The CUPS filter psdrvtops run as CUPS runs it, without a scheduler: the
// arguments JOB USER TITLE COPIES OPTIONS [FILE], the documents of the
// script on standard output exactly as psdrv --output - writes them (with
// the job's page, orientation and copies), the
// messages behind ERROR:, INFO: and DEBUG:, and nothing at all on standard
// output when the job fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <vector>

#include "host/psdrv_fixture.h"
#include "quoted.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

const std::string kScript = "open_workstation page=letter file=OUT.PS\n"
                            "polyline pts=300,300,1275,900,2250,300\n"
                            "update_workstation\n"
                            "form_advance\n"
                            "close_workstation\n";

class Filter : public PsdrvBinary {
 protected:
  // The filter on a job file, or on standard input without one.
  RunResult filter(const std::string& options, const std::string& script, bool as_file = true,
                   const std::string& title = "job.calls", const std::string& copies = "1") {
    RunOptions run_options;
    run_options.program = PSDRV_FILTER;
    std::vector<std::string> args = {"7", "someone", title, copies, options};
    if (as_file) {
      write_file(dir_ / "d00007-001", script);
      args.push_back((dir_ / "d00007-001").string());
    } else {
      run_options.input = script;
    }
    return run(args, run_options);
  }

  // What psdrv itself writes with --output - and these options.
  std::string psdrv_document(std::vector<std::string> args, const std::string& script) {
    args.insert(args.begin(), {"--output", "-"});
    const RunResult r = run(args, script);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  // The lines of standard error that are not DEBUG: lines.
  static std::vector<std::string> told(const RunResult& r) {
    std::vector<std::string> lines;
    for (const std::string& line : split_lines(r.err)) {
      if (!line.starts_with("DEBUG: ")) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(Filter, PrintsTheScriptFromItsFileOrStandardInput) {
  const std::string expected = psdrv_document({}, kScript);
  ASSERT_NE(expected.find("%%EOF"), std::string::npos);
  for (const bool as_file : {true, false}) {
    SCOPED_TRACE(as_file ? "file" : "standard input");
    const RunResult r = filter("", kScript, as_file);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(told(r).empty()) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "OUT.PS")) << "the script's file is not written";
  }
}

// COPIES above 1 is psdrv's --copies: every document asks the printer for
// that many, since CUPS's pstops makes no copies of the driver's documents.
// A COPIES that is no number of copies fails the job, and prints nothing.
TEST_F(Filter, CopiesBecomeTheCopiesOfEveryDocument) {
  struct Case {
    const char* copies;
    const char* options;
    std::vector<std::string> psdrv;
  };
  const Case cases[] = {
      {"1", "", {}},
      {"2", "", {"--copies", "2"}},
      {"003", "", {"--copies", "3"}},
      {"32767", "", {"--copies", "32767"}},
      {"3", "media=A4 landscape collate=true", {"--page", "a4", "--landscape", "--copies", "3"}},
  };
  const std::string two_documents = kScript + kScript;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copies);
    const RunResult r = filter(c.options, two_documents, true, "job.calls", c.copies);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, psdrv_document(c.psdrv, two_documents));
    EXPECT_TRUE(told(r).empty()) << r.err;
  }
  const RunResult three = filter("", kScript, true, "job.calls", "3");
  EXPECT_NE(three.out.find(" 0 3 /letter YAXINIDOC yaxinit\r\n"), std::string::npos);
  EXPECT_NE(three.out.find("%%Pages: 3 \r\n"), std::string::npos);

  for (const char* bad : {"0", "-2", "", "32768", "3x", " 3", "\x1b[2J"}) {
    SCOPED_TRACE(bad);
    const RunResult r = filter("", kScript, true, "job.calls", bad);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ERROR: psdrvtops: the job was not printed: its copies, " + quoted(bad) +
                         ", are no number from 1 to 32767\n");
  }
  EXPECT_EQ(filter("", kScript, true, "job.calls", "\x1b[2J").err.find('\x1b'), std::string::npos);
}

TEST_F(Filter, MediaAndOrientationOfTheJobBecomePageAndLandscape) {
  struct Case {
    const char* options;
    std::vector<std::string> psdrv;  // the psdrv options that give the same document
  };
  const Case cases[] = {
      {"media=A4", {"--page", "a4"}},
      {"media=Legal,Tray1 number-up=1", {"--page", "legal"}},
      {"PageSize=B5", {"--page", "b5"}},
      {"landscape", {"--landscape"}},
      {"orientation-requested=4 media=a4", {"--page", "a4", "--landscape"}},
      {"media=iso_a3_297x420mm orientation-requested=3", {}},
      {"nolandscape media=21", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const RunResult r = filter(c.options, kScript);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, psdrv_document(c.psdrv, kScript));
    EXPECT_TRUE(told(r).empty()) << r.err;
  }
  // Why a media value changed nothing is in the log.
  const RunResult unknown = filter("media=iso_a3_297x420mm", kScript);
  EXPECT_NE(unknown.err.find("DEBUG: psdrvtops: media=iso_a3_297x420mm names no page of psdrv's"),
            std::string::npos)
      << unknown.err;
}

// A reversed output order would reach the printer as an empty document
// (pstops orders pages by %%Page: comments, which the driver's documents do
// not have): the job fails and says how to print it instead.
TEST_F(Filter, AReversedOutputOrderFailsTheJobRatherThanPrintingNothing) {
  for (const char* options : {"outputorder=reverse", "media=A4 OutputOrder=Reverse"}) {
    SCOPED_TRACE(options);
    const RunResult r = filter(options, kScript);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ERROR: psdrvtops: the job was not printed: outputorder=reverse would "
                         "print nothing"),
              std::string::npos)
        << r.err;
  }
  const RunResult normal = filter("outputorder=normal", kScript);
  EXPECT_EQ(normal.status, 0) << normal.err;
  EXPECT_EQ(normal.out, psdrv_document({}, kScript));
}

// A faulty script fails the job with psdrv's own message, first, naming the
// job by its title; nothing reaches standard output.
TEST_F(Filter, AFaultyScriptFailsWithPsdrvsMessage) {
  const std::string faulty = "open_workstation port=LPT1\npolyline pts=1,2,3\nclose_workstation\n";
  for (const bool as_file : {true, false}) {
    SCOPED_TRACE(as_file ? "file" : "standard input");
    const RunResult r = filter("", faulty, as_file);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = told(r);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0], "ERROR: job.calls:2: field pts=: x,y pairs are needed, but 3 numbers are given");
    EXPECT_EQ(lines[1], "ERROR: psdrvtops: the job was not printed (psdrv ended with status 2)");
  }
  // A title is shown escaped; without one the file keeps its own name.
  const RunResult odd = filter("", faulty, true, "a\x1b[2Jb");
  EXPECT_EQ(told(odd).at(0).rfind("ERROR: a\\x1b[2Jb:2: field pts=:", 0), 0u) << odd.err;
  const RunResult untitled = filter("", faulty, false, "");
  EXPECT_EQ(told(untitled).at(0).rfind("ERROR: <stdin>:2: ", 0), 0u) << untitled.err;
}

// A document that psdrv could not finish is not passed on: the job fails
// and says why, rather than printing part of it.
TEST_F(Filter, NothingHalfMadeIsPassedOn) {
  // The workstation left open: psdrv delivers the document without its trailer.
  const RunResult open = filter("", "open_workstation\npolyline pts=1,2,3,4\n");
  EXPECT_EQ(open.status, 1);
  EXPECT_EQ(open.out, "");
  ASSERT_FALSE(told(open).empty());
  EXPECT_NE(told(open).front().find("the script ended with the workstation open"), std::string::npos)
      << open.err;

  // A temporary file that cannot be written: the output alert, as one line.
  RunOptions full;
  full.program = PSDRV_FILTER;
  full.input = kScript + kScript + kScript;
  full.file_size_limit = 4000;
  full.environment = {{"TMPDIR", dir_.string()}};
  const RunResult failed = run({"7", "someone", "job.calls", "1", ""}, full);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
  const std::vector<std::string> lines = told(failed);
  ASSERT_GE(lines.size(), 2u) << failed.err;
  EXPECT_EQ(lines[0].rfind("ERROR: psdrv: printer alert (icon 3): The output file cannot be written.", 0), 0u)
      << failed.err;
  EXPECT_EQ(lines.back(), "ERROR: psdrvtops: the job was not printed (psdrv ended with status 1)");

  // A script that opens no workstation prints nothing, and the job says so.
  const RunResult none = filter("", "# nothing to print\n");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(told(none).back().rfind("ERROR: psdrvtops: the job was not printed: its script made no document", 0), 0u)
      << none.err;
}

// A reader that goes away (the next filter, cancelled) is a failure to say.
TEST_F(Filter, AReaderThatLeavesFailsTheJob) {
  std::string big;
  for (int i = 0; i < 50; ++i) big += "polyline pts=300,300,1275,900,2250,300\nform_advance\n";
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  close(pipe_fds[0]);
  RunOptions options;
  options.program = PSDRV_FILTER;
  options.input = "open_workstation\n" + big + "close_workstation\n";
  options.stdout_fd = pipe_fds[1];
  const RunResult r = run({"7", "someone", "job.calls", "1", ""}, options);
  close(pipe_fds[1]);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR: psdrvtops: the document could not be passed on in full: Broken pipe"),
            std::string::npos)
      << r.err;
}

// CUPS cancels a job with SIGTERM: psdrv is stopped with the filter, and
// nothing is passed on.
TEST_F(Filter, ACancelledJobStopsPsdrvAndPassesNothingOn) {
  int script[2];
  int out[2];
  ASSERT_EQ(pipe(script), 0);
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(script[0], 0);
    dup2(out[1], 1);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 2);
    close(script[1]);
    close(out[0]);
    execl(PSDRV_FILTER, "psdrvtops", "7", "someone", "job.calls", "1", "", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(script[0]);
  close(out[1]);
  // A script that has not ended: psdrv is still reading its first line.
  const std::string start = "open_workstation\n";
  ASSERT_EQ(write(script[1], start.data(), start.size()), static_cast<ssize_t>(start.size()));
  usleep(300 * 1000);
  kill(pid, SIGTERM);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 1000 && done == 0; ++i) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) usleep(10 * 1000);
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_EQ(done, pid) << "the filter did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  char byte = 0;
  EXPECT_EQ(read(out[0], &byte, 1), 0) << "something was passed on";
  // psdrv, which held the script's pipe, has gone with the filter.
  const auto old_pipe = signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(write(script[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  signal(SIGPIPE, old_pipe);
  close(script[1]);
  close(out[0]);
}

TEST_F(Filter, TakesFiveOrSixArguments) {
  RunOptions options;
  options.program = PSDRV_FILTER;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"1", "u", "t", "1"}, {"1", "u", "t", "1", "", "f", "g"}}) {
    const RunResult r = run(args, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Usage: psdrvtops job-id user title copies options [file]\n");
  }
}

}  // namespace
}  // namespace psdrv::host
