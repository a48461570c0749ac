// End-to-end runs of psdrv printing through a command, as
// --lpt 1='|lp -d QUEUE' prints through the system's spooler: each document
// is one run of the command with every byte of it; a command that fails is
// an output failure with its alert and status 1; and no name that arrives
// in a call ever starts a command.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "psdrv_fixture.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

class PrintCommand : public PsdrvBinary {
 protected:
  // The document a script writes to a plain file, for comparison.
  std::string document_of(const std::string& body) {
    const RunResult r = run({}, open_file_call("REF.PS") + body);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = read_file(dir_ / "REF.PS");
    fs::remove(dir_ / "REF.PS");
    return text;
  }

  // The jobs that `cat > job-$$.ps` wrote, in the order they were made.
  std::vector<std::string> jobs() const {
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().rfind("job-", 0) == 0) {
        found.emplace_back(entry.last_write_time(), read_file(entry.path()));
      }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> texts;
    for (auto& job : found) texts.push_back(std::move(job.second));
    return texts;
  }
};

TEST_F(PrintCommand, EachDocumentOnAPortIsOneRunOfTheCommand) {
  const std::string page_and_close = kPage + kClose;
  const std::string expected = document_of(page_and_close);
  struct Case {
    const char* option;
    int port;  // port type of the open call
  };
  for (const Case& c : {Case{"--lpt", 2}, Case{"--com", 1}}) {
    SCOPED_TRACE(c.option);
    RunOptions options;
    options.input = open_port_call(c.port) + page_and_close + open_port_call(c.port) +
                    page_and_close;
    options.time_bound = 30;
    // What the command prints (a spooler's job number) goes to standard
    // error, never among the replies.
    const RunResult r =
        run({"--replies", c.option, "1=|cat > job-$$.ps; echo request-id-$$"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("request-id"), std::string::npos) << r.out;
    EXPECT_EQ(split_lines(r.out).size(), 10u) << r.out;
    EXPECT_NE(r.err.find("request-id-"), std::string::npos) << r.err;
    const std::vector<std::string> printed = jobs();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0], expected);
    EXPECT_EQ(printed[1], expected);
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().rfind("job-", 0) == 0) fs::remove(entry.path());
    }
  }
}

// A script that ends with the document open has it delivered, and its
// command ended, all the same.
TEST_F(PrintCommand, ADocumentLeftOpenEndsItsCommand) {
  const RunResult r = run({"--lpt", "1=|cat > job-1.ps"}, open_port_call(2) + kPage);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("the workstation open"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir_ / "job-1.ps").rfind("%!PS-Adobe-1.0", 0), 0u);
}

TEST_F(PrintCommand, ACommandThatFailsAtTheEndIsAnOutputFailure) {
  RunOptions options;
  options.input = open_port_call(2) + kPage + kClose + open_port_call(2) + kPage + kClose;
  options.time_bound = 30;
  const RunResult r = run({"--replies", "--lpt", "1=|cat > /dev/null; exit 4"}, options);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("psdrv: LPT1: the command 'cat > /dev/null; exit 4' exited with status 4\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("The output file cannot be written"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("an output failure switched the output off"), std::string::npos) << r.err;
  // The note comes before its alert; the output is off for the next open.
  EXPECT_LT(r.err.find("exited with status 4"), r.err.find("The output file cannot be written"));
  const std::vector<std::string> replies = split_lines(r.out);
  ASSERT_EQ(replies.size(), 10u) << r.out;
  EXPECT_EQ(replies[5].rfind("reply 1 result=0 handle=0 ", 0), 0u) << replies[5];
  EXPECT_EQ(r.err.find("exited with status 4", r.err.find("exited with status 4") + 1),
            std::string::npos)
      << "the second document sent no byte and started no command: " << r.err;
}

// A command that has ended, or stops reading, before it has the whole
// document can never print it: psdrv says so at once, with the command's
// status, shows that the output cannot be written and switches it off, on
// either port, instead of waiting for a printer that will never answer
// (30 seconds and a Retry that could not succeed).
TEST_F(PrintCommand, ACommandThatHasEndedFailsAtOnce) {
  std::string pages;
  for (int i = 0; i < 60; ++i) pages += kPage;  // more than a pipe holds
  struct Case {
    const char* option;
    int port;
    const char* command;
    const char* reason;
  };
  const Case cases[] = {
      {"--lpt", 2, "exit 1", "exited with status 1"},
      {"--com", 1, "exit 1", "exited with status 1"},
      {"--lpt", 2, "head -c 100 > /dev/null", "exited with status 0"},
      {"--com", 1, "head -c 100 > /dev/null", "exited with status 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.command);
    RunOptions options;
    options.input = open_port_call(c.port) + pages + kClose;
    options.time_bound = 20;
    const RunResult r = run({c.option, std::string("1=|") + c.command}, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string port = c.port == 2 ? "LPT1" : "COM1";
    EXPECT_NE(r.err.find("psdrv: " + port + ": the command '" + c.command +
                         "' stopped reading its input before the end of the output (it " +
                         c.reason + ")\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("The output file cannot be written"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("not responding"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("printer alert", r.err.find("printer alert") + 1), std::string::npos)
        << "one alert: " << r.err;
  }
}

// A command that exits 0 without reading the document, or after reading
// only a part, has not printed it: what is left in its input is counted
// once it has ended.
TEST_F(PrintCommand, ACommandThatExitsWithoutReadingEverythingHasFailed) {
  for (const char* command : {"sleep 1", "sleep 1; head -c 100 > got.ps"}) {
    SCOPED_TRACE(command);
    RunOptions options;
    options.input = open_port_call(2) + kPage + kClose;
    options.time_bound = 20;
    const RunResult r = run({"--lpt", std::string("1=|") + command}, options);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("psdrv: LPT1: the command '" + std::string(command) +
                         "' stopped reading its input before the end of the output (it exited "
                         "with status 0)\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("The output file cannot be written"), std::string::npos) << r.err;
  }
}

// Output names and DOS device names in a call never start a command: a name
// with a bar is a file of that name, and LPTn of a port whose bytes go to a
// command opens nothing.
TEST_F(PrintCommand, NoNameInACallStartsACommand) {
  const RunResult named = run({}, open_file_call("|touch STARTED") + kPage + kClose);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_TRUE(fs::exists(dir_ / "|touch STARTED"));
  EXPECT_FALSE(fs::exists(dir_ / "STARTED"));

  for (const char* device : {"LPT1", "PRN", "D:\\OUT\\LPT1.PS"}) {
    SCOPED_TRACE(device);
    fs::create_directories(dir_ / "out");
    const RunResult r = run({"--drive", "D=" + dir_.string(), "--lpt", "1=|touch STARTED"},
                            open_file_call(device) + kPage + kClose);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("psdrv: LPT1: the DOS name LPT1 opens nothing while the port's bytes go "
                         "to a command"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("The output file cannot be opened"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "STARTED"));
  }
}

TEST_F(PrintCommand, ABarWithoutACommandIsAUsageError) {
  const RunResult r = run({"--lpt", "1=|  "}, open_port_call(2) + kClose);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--lpt needs a command after '|'"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace psdrv::host
