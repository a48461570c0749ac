// Call scripts printed through a real CUPS scheduler. The build is installed
// into a temporary prefix as a user installs it, and a private cupsd (its
// own ServerRoot, spool, logs and port: never the system's scheduler) runs
// the installed filter through a link in its filter directory, as its user
// lp, with the installed psdrv.types and psdrv.convs. Its queue prints into
// a file (FileDevice Yes) through the generic PostScript PPD, with the error
// policy abort-job. A second private scheduler, which knows the type but
// has no filter, forwards a job to the first over IPP, as a client machine
// sends its jobs to a print server. What the queue printed is read back by
// Ghostscript: the script's text and drawing, on the page the job asked for,
// as many times as the job's copies say. A second queue of the first
// scheduler, for a PDF printer, takes the road of printers that are not
// PostScript ones, through PDF, where CUPS makes the copies.
//
// The scheduler needs Debian's cups package and root; without them the
// tests are skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cups/private_scheduler.h"
#include "support/process.h"
#include "support/render.h"

namespace psdrv::test {
namespace {

namespace fs = std::filesystem;

constexpr char kQueue[] = "psdrv";
constexpr char kOutput[] = "job.ps";
// A queue whose documents go to PDF (Ghostscript's pdfwrite, through CUPS's
// gstopdf) and whose copies CUPS's pdftopdf makes.
constexpr char kPdfQueue[] = "psdrv-pdf";
constexpr char kPdfOutput[] = "job.pdf";
constexpr char kPdfPrinter[] = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
constexpr int kJobSeconds = 60;

// Sheets as the render helper draws them, at 30 pixels per inch.
struct Sheet {
  int width;
  int height;
};
constexpr Sheet kLetter{255, 330};
constexpr Sheet kA4{248, 351};

// A page with a line of text and a stroke across it; the script names a
// file of its own, which the filter never writes.
std::string script_with(const std::string& text, const std::string& open = "page=letter") {
  return "open_workstation " + open + " file=NOT-HERE.PS\n"
         "set_character_height_points int=24\n"
         "graphic_text pts=300,450 int=\"" + text + "\"\n"
         "set_line_width pts=12,0\n"
         "polyline pts=300,900,2250,900\n"
         "update_workstation\n"
         "form_advance\n"
         "close_workstation\n";
}

// Two pages, told apart by where their strokes run: across at y 900 on the
// first, at y 1500 on the second.
constexpr int kFirstPageY = 900;
constexpr int kSecondPageY = 1500;
const std::string kTwoPages = "open_workstation page=letter\n"
                              "set_line_width pts=12,0\n"
                              "polyline pts=300,900,2250,900\n"
                              "update_workstation\n"
                              "form_advance\n"
                              "polyline pts=300,1500,2250,1500\n"
                              "update_workstation\n"
                              "form_advance\n"
                              "close_workstation\n";

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class Scheduler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (const std::optional<std::string> missing = scheduler_missing()) {
      skip_ = *missing;
      return;
    }
    // What the scheduler's user must read is made readable to all.
    umask(022);
    char pattern[] = "/tmp/psdrv-cups-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      failed_ = "no directory in /tmp";
      return;
    }
    work_ = pattern;
    fs::permissions(work_, fs::perms(0755));
    const fs::path prefix = work_ / "prefix";
    const ProcessResult install = run_process(
        {PSDRV_CMAKE, "--install", PSDRV_BUILD_DIR, "--prefix", prefix.string()}, 120);
    if (install.exit_status != 0) {
      failed_ = "cmake --install failed: " + install.output;
      return;
    }
    PrivateScheduler::Config server;
    server.name = "print server";
    server.filter = prefix / "lib/cups/filter/psdrvtops";
    server.mime_files = {prefix / "share/cups/mime/psdrv.types", prefix / "share/cups/mime/psdrv.convs"};
    server_ = std::make_unique<PrivateScheduler>(server);
    if (const std::optional<std::string> error = server_->start()) {
      failed_ = *error;
      return;
    }
    const ProcessResult queue =
        server_->client({"lpadmin", "-p", kQueue, "-E", "-v", server_->device(kOutput), "-m",
                         "drv:///sample.drv/generic.ppd", "-o", "printer-error-policy=abort-job"});
    if (queue.exit_status != 0) {
      failed_ = "lpadmin failed: " + queue.output;
      return;
    }
    const ProcessResult pdf_queue =
        server_->client({"lpadmin", "-p", kPdfQueue, "-E", "-v", server_->device(kPdfOutput), "-P",
                         kPdfPrinter, "-o", "printer-error-policy=abort-job"});
    if (pdf_queue.exit_status != 0) failed_ = "lpadmin failed: " + pdf_queue.output;
  }

  static void TearDownTestSuite() {
    client_.reset();
    server_.reset();
    if (!work_.empty()) {
      std::error_code error;
      fs::remove_all(work_, error);
    }
  }

  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_EQ(failed_, "");
  }

  // A script file of the test, by name.
  static fs::path script_file(const std::string& name, const std::string& text) {
    const fs::path path = work_ / name;
    write_text(path, text);
    return path;
  }

  // Submits a job to the server's queue and waits until it has ended.
  static JobState print(std::vector<std::string> lp_args, const std::string& queue = kQueue) {
    lp_args.insert(lp_args.begin(), {"-d", queue});
    std::string error;
    const int id = server_->submit(lp_args, error);
    last_job_ = id;
    if (id == 0) return {"not submitted", error};
    if (!server_->wait_for(queue, {id}, kJobSeconds)) return {"not ended", server_->error_log()};
    return server_->jobs(queue)[id];
  }

  // Whether the scheduler ran the filter named for the last job printed.
  static bool ran_filter(const std::string& name) {
    const std::string started = "[Job " + std::to_string(last_job_) + "] Started filter ";
    const std::string log = server_->error_log();
    for (std::size_t at = log.find(started); at != std::string::npos; at = log.find(started, at + 1)) {
      const std::size_t end = log.find(' ', at + started.size());
      if (fs::path(log.substr(at + started.size(), end - at - started.size())).filename() == name) return true;
    }
    return false;
  }

  // The pages that a queue printed last, by where each one's stroke runs.
  static std::vector<int> printed_pages(const std::string& output) {
    RenderOptions options;
    // A PDF file is read by Ghostscript's own PDF interpreter, which the
    // checks made for the driver's documents would only get in the way of.
    options.check_stacks = options.level1_operands = options.level1_dash_arrays =
        !output.ends_with(".pdf");
    const RenderResult pages = render_postscript_file(server_->output(output).string(), options);
    EXPECT_TRUE(pages.ok) << pages.log;
    std::vector<int> strokes;
    for (const RasterPage& page : pages.pages) {
      const bool first = ink_at(page, 1275, kFirstPageY, PageTurn::kPortrait, 1);
      const bool second = ink_at(page, 1275, kSecondPageY, PageTurn::kPortrait, 1);
      strokes.push_back(first == second ? 0 : first ? kFirstPageY : kSecondPageY);
    }
    return strokes;
  }

  // The queue printed the script's page last: its text is there and its
  // source is not (a script printed as plain text would show both), on
  // the sheet given, with the stroke across it.
  static void expect_printed(const std::string& text, Sheet sheet = kLetter,
                             PageTurn turn = PageTurn::kPortrait) {
    const std::string path = server_->output(kOutput).string();
    const TextResult read = text_of_postscript_file(path);
    EXPECT_TRUE(read.ok) << read.log;
    EXPECT_NE(read.text.find(text), std::string::npos) << read.text;
    EXPECT_EQ(read.text.find("open_workstation"), std::string::npos) << read.text;
    const RenderResult pages = render_postscript_file(path);
    ASSERT_TRUE(pages.ok) << pages.log;
    ASSERT_EQ(pages.pages.size(), 1u);
    EXPECT_EQ(pages.pages[0].width(), sheet.width);
    EXPECT_EQ(pages.pages[0].height(), sheet.height);
    EXPECT_TRUE(ink_at(pages.pages[0], 1275, 900, turn, 1));
  }

  static int last_job_;
  static std::string skip_;
  static std::string failed_;
  static fs::path work_;
  static std::unique_ptr<PrivateScheduler> server_;
  static std::unique_ptr<PrivateScheduler> client_;
};

int Scheduler::last_job_ = 0;
std::string Scheduler::skip_;
std::string Scheduler::failed_;
fs::path Scheduler::work_;
std::unique_ptr<PrivateScheduler> Scheduler::server_;
std::unique_ptr<PrivateScheduler> Scheduler::client_;

// By the document format the job names, and by the name of its file.
TEST_F(Scheduler, PrintsAScriptTypedByItsFormatOrByItsName) {
  const JobState by_format =
      print({"-o", "document-format=application/vnd.psdrv-calls",
             script_file("by-format.txt", script_with("BY ITS FORMAT")).string()});
  EXPECT_EQ(by_format.state, "completed") << by_format.message;
  expect_printed("BY ITS FORMAT");

  const JobState by_name = print({script_file("by-name.calls", script_with("BY ITS NAME")).string()});
  EXPECT_EQ(by_name.state, "completed") << by_name.message;
  expect_printed("BY ITS NAME");
  EXPECT_FALSE(fs::exists(work_ / "NOT-HERE.PS"));
}

// The job's media and orientation over what the script says.
TEST_F(Scheduler, MediaA4GivesAnA4Page) {
  const fs::path script = script_file("letter.calls", script_with("ON A4", "page=letter"));
  const JobState a4 = print({"-o", "media=A4", script.string()});
  EXPECT_EQ(a4.state, "completed") << a4.message;
  expect_printed("ON A4", kA4);

  const JobState turned = print({"-o", "media=A4", "-o", "landscape", script.string()});
  EXPECT_EQ(turned.state, "completed") << turned.message;
  expect_printed("ON A4", kA4, PageTurn::kLandscape);
}

// lp -n: every page that many times. On a PostScript printer's queue the
// driver's documents ask the printer for the copies, as CUPS's pstops,
// which makes copies from %%Page: comments the documents do not have,
// passes them on whole: each page comes N times in a row, with
// collate=true too.
TEST_F(Scheduler, CopiesPrintEveryPageThatOftenOnAPostScriptPrinter) {
  const JobState three = print({"-n", "3", script_file("three.calls", script_with("THREE TIMES")).string()});
  EXPECT_EQ(three.state, "completed") << three.message;
  EXPECT_TRUE(ran_filter("pstops")) << server_->error_log();
  EXPECT_EQ(printed_pages(kOutput), std::vector<int>(3, kFirstPageY));

  const fs::path two = script_file("two-pages.calls", kTwoPages);
  const std::vector<int> page_by_page = {kFirstPageY, kFirstPageY, kSecondPageY, kSecondPageY};
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-n", "2"}, {"-n", "2", "-o", "collate=true"}}) {
    SCOPED_TRACE(options.back());
    std::vector<std::string> args = options;
    args.push_back(two.string());
    const JobState job = print(args);
    EXPECT_EQ(job.state, "completed") << job.message;
    EXPECT_EQ(printed_pages(kOutput), page_by_page);
  }
}

// On the road through PDF (printers that are not PostScript ones) the
// copies are CUPS's: Ghostscript's pdfwrite leaves the documents' own
// copies out and CUPS's pdftopdf makes them, collated when asked, so none
// is made twice.
TEST_F(Scheduler, CopiesAreMadeOnceOnTheRoadThroughPdf) {
  const JobState three =
      print({"-n", "3", script_file("three-pdf.calls", script_with("THREE TIMES")).string()}, kPdfQueue);
  EXPECT_EQ(three.state, "completed") << three.message;
  EXPECT_TRUE(ran_filter("gstopdf") && ran_filter("pdftopdf")) << server_->error_log();
  EXPECT_FALSE(ran_filter("pstops"));
  EXPECT_EQ(printed_pages(kPdfOutput), std::vector<int>(3, kFirstPageY));

  const fs::path two = script_file("two-pages-pdf.calls", kTwoPages);
  const JobState collated = print({"-n", "2", "-o", "collate=true", two.string()}, kPdfQueue);
  EXPECT_EQ(collated.state, "completed") << collated.message;
  EXPECT_EQ(printed_pages(kPdfOutput),
            (std::vector<int>{kFirstPageY, kSecondPageY, kFirstPageY, kSecondPageY}));
}

// psdrv's message (script, line, field) fails the job and is in the
// scheduler's log; the queue goes on with the next job.
TEST_F(Scheduler, AFaultyScriptFailsItsJobAndTheNextPrints) {
  const fs::path faulty = script_file("faulty.calls", "open_workstation page=a4\npolyline pts=1,2,3\nclose_workstation\n");
  std::string error;
  const int id = server_->submit({"-d", kQueue, faulty.string()}, error);
  ASSERT_NE(id, 0) << error;
  ASSERT_TRUE(server_->wait_for(kQueue, {id}, kJobSeconds)) << server_->error_log();
  const JobState failed = server_->jobs(kQueue)[id];
  // CUPS stops a job whose filter failed, whatever the error policy.
  EXPECT_EQ(failed.state, "processing-stopped");
  const std::string message = "faulty.calls:2: field pts=: x,y pairs are needed, but 3 numbers are given";
  EXPECT_EQ(failed.message, message);
  const std::string log = server_->error_log();
  EXPECT_NE(log.find("E ["), std::string::npos);
  EXPECT_NE(log.find("[Job " + std::to_string(id) + "] " + message), std::string::npos) << log;

  const JobState next = print({script_file("next.calls", script_with("THE NEXT JOB")).string()});
  EXPECT_EQ(next.state, "completed") << next.message;
  expect_printed("THE NEXT JOB");
}

TEST_F(Scheduler, TwentyJobsSubmittedAtOnceAllComplete) {
  constexpr int kJobs = 20;
  std::vector<std::string> command = {
      "sh", "-c", "for f in \"$@\"; do lp -d " + std::string(kQueue) + " \"$f\" & done; wait", "sh"};
  for (int i = 1; i <= kJobs; ++i) {
    const std::string name = "job-" + std::to_string(i) + ".calls";
    command.push_back(script_file(name, script_with("JOB " + std::to_string(i))).string());
  }
  const ProcessResult submitted = server_->client(command, 120);
  ASSERT_EQ(submitted.exit_status, 0) << submitted.output;
  std::vector<int> ids;
  const std::string marker = std::string("request id is ") + kQueue + "-";
  for (std::size_t at = submitted.output.find(marker); at != std::string::npos;
       at = submitted.output.find(marker, at + 1)) {
    ids.push_back(std::atoi(submitted.output.c_str() + at + marker.size()));
  }
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(kJobs)) << submitted.output;
  ASSERT_TRUE(server_->wait_for(kQueue, ids, 180)) << server_->error_log();
  const std::map<int, JobState> jobs = server_->jobs(kQueue);
  for (const int id : ids) EXPECT_EQ(jobs.at(id).state, "completed") << "job " << id << ": " << jobs.at(id).message;
  expect_printed("JOB ");
}

// A second scheduler, as on a client machine: it knows the type of call
// scripts (psdrv.types) but has no filter, and its queue forwards every job
// unchanged to the print server's queue over IPP.
TEST_F(Scheduler, AJobForwardedOverIppPrintsOnTheServer) {
  PrivateScheduler::Config config;
  config.name = "client";
  config.mime_files = {work_ / "prefix/share/cups/mime/psdrv.types"};
  client_ = std::make_unique<PrivateScheduler>(config);
  ASSERT_EQ(client_->start(), std::nullopt);
  const std::string server_queue = "ipp://127.0.0.1:" + std::to_string(server_->port()) + "/printers/" + kQueue;
  const ProcessResult queue = client_->client({"lpadmin", "-p", "office", "-E", "-v", server_queue, "-m", "raw"});
  ASSERT_EQ(queue.exit_status, 0) << queue.output;

  const std::map<int, JobState> before = server_->jobs(kQueue);
  std::string error;
  const int id = client_->submit(
      {"-d", "office", "-o", "media=A4", script_file("forwarded.calls", script_with("FORWARDED")).string()}, error);
  ASSERT_NE(id, 0) << error;
  ASSERT_TRUE(client_->wait_for("office", {id}, kJobSeconds)) << client_->error_log();
  EXPECT_EQ(client_->jobs("office")[id].state, "completed") << client_->error_log();
  // The server printed one job more: this one, on A4.
  const std::map<int, JobState> after = server_->jobs(kQueue);
  ASSERT_EQ(after.size(), before.size() + 1) << server_->error_log();
  EXPECT_EQ(after.rbegin()->second.state, "completed") << after.rbegin()->second.message;
  expect_printed("FORWARDED", kA4);

  // The copies travel with the job and are made once, on the server.
  const int copies = client_->submit(
      {"-d", "office", "-n", "2", script_file("forwarded-twice.calls", script_with("TWICE")).string()}, error);
  ASSERT_NE(copies, 0) << error;
  ASSERT_TRUE(client_->wait_for("office", {copies}, kJobSeconds)) << client_->error_log();
  EXPECT_EQ(client_->jobs("office")[copies].state, "completed") << client_->error_log();
  const std::map<int, JobState> last = server_->jobs(kQueue);
  ASSERT_EQ(last.size(), after.size() + 1) << server_->error_log();
  EXPECT_EQ(last.rbegin()->second.state, "completed") << last.rbegin()->second.message;
  EXPECT_EQ(printed_pages(kOutput), std::vector<int>(2, kFirstPageY));
}

}  // namespace
}  // namespace psdrv::test
