// The command line: accepted forms and usage errors.
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quoted.h"
#include "reply_printer.h"

namespace psdrv::host {
namespace {

ParsedOptions parse(std::vector<const char*> args) {
  args.insert(args.begin(), "psdrv");
  return parse_options(static_cast<int>(args.size()), args.data());
}

// What a message quotes never sends a control sequence to the terminal.
TEST(Quoted, ShowsEveryByteOutsidePrintableAsciiEscaped) {
  EXPECT_EQ(host::quoted("C:\\OUT.PS ~"), "'C:\\OUT.PS ~'");
  EXPECT_EQ(host::quoted(std::string("a\x1b]2;X\x07\x9b\xff\x7f\n\0z", 13)),
            "'a\\x1b]2;X\\x07\\x9b\\xff\\x7f\\x0a\\x00z'");
  const ParsedOptions parsed = parse({"--port-index", "\x1b[2J"});
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->find('\x1b'), std::string::npos) << *parsed.error;
  EXPECT_NE(parsed.error->find("'\\x1b[2J'"), std::string::npos) << *parsed.error;
}

TEST(Options, DefaultsReadStandardInputWithPortIndexThree) {
  const ParsedOptions parsed = parse({});
  ASSERT_FALSE(parsed.error);
  EXPECT_EQ(parsed.options.script, "-");
  EXPECT_EQ(parsed.options.port_index, 3);
  EXPECT_FALSE(parsed.options.replies);
  EXPECT_FALSE(parsed.options.alert_answer);
  EXPECT_FALSE(parsed.options.driver_dir);
}

TEST(Options, AcceptsEveryOptionInBothForms) {
  const ParsedOptions parsed =
      parse({"--replies", "--driver-dir", "/d", "--port-index=6", "--alert-answer", "2", "--drive",
             "d=/tmp", "--drive=Z=/z", "--com", "2=/dev/pts/7", "--lpt=3=/dev/null", "x.calls"});
  ASSERT_FALSE(parsed.error) << *parsed.error;
  const Options& o = parsed.options;
  EXPECT_TRUE(o.replies);
  EXPECT_EQ(o.driver_dir, "/d");
  EXPECT_EQ(o.port_index, 6);
  EXPECT_EQ(o.alert_answer, 2);
  ASSERT_EQ(o.drives.size(), 2u);
  EXPECT_EQ(o.drives[0].letter, 'D');
  EXPECT_EQ(o.drives[0].directory, "/tmp");
  EXPECT_EQ(o.drives[1].letter, 'Z');
  ASSERT_EQ(o.serial_devices.size(), 1u);
  EXPECT_EQ(o.serial_devices[0].number, 2u);
  EXPECT_EQ(o.serial_devices[0].device, "/dev/pts/7");
  ASSERT_EQ(o.parallel_devices.size(), 1u);
  EXPECT_EQ(o.parallel_devices[0].number, 3u);
  EXPECT_EQ(o.script, "x.calls");
}

TEST(Options, DashIsStandardInputAndDoubleDashEndsOptions) {
  EXPECT_EQ(parse({"-"}).options.script, "-");
  const ParsedOptions parsed = parse({"--", "--replies"});
  ASSERT_FALSE(parsed.error);
  EXPECT_EQ(parsed.options.script, "--replies");
  EXPECT_FALSE(parsed.options.replies);
}

TEST(Options, RejectsBadUse) {
  const std::vector<std::vector<const char*>> cases = {
      {"--bogus"},
      {"-x"},
      {"--replies=1"},
      {"a.calls", "b.calls"},
      {"--port-index"},
      {"--port-index", "7"},
      {"--port-index", "-1"},
      {"--port-index", "x"},
      {"--alert-answer", "0"},
      {"--alert-answer", "one"},
      {"--driver-dir="},
      {"--drive", "C=/tmp"},
      {"--drive", "c=/tmp"},
      {"--drive", "D=/a", "--drive", "d=/b"},
      {"--drive", "1=/a"},
      {"--drive", "D"},
      {"--drive", "D="},
      {"--drive", "DD=/a"},
      {"--com", "0=/dev/x"},
      {"--com", "5=/dev/x"},
      {"--com", "1="},
      {"--com", "/dev/x"},
      {"--com", "1=/a", "--com", "1=/b"},
      {"--lpt", "4=/dev/x"},
      {"--lpt", "1=|"},
      {"--com", "2=|  "},
      {"--preview"},
      {"--preview", "out.ps"},
      {"--preview", ".png"},
      {"--preview", "dir/.pdf"},
      {"--version=1"},
      {"--output"},
      {"--output="},
      {"--output", "-", "--replies"},
      {"--output", "out.ps", "--lpt", "1=/dev/null"},
      {"--com", "1=|cat", "--output=-"},
      {"--page"},
      {"--page", "A4x"},
      {"--page", "1x0"},
      {"--landscape=1"},
      {"--copies"},
      {"--copies", "0"},
      {"--copies", "32768"},
      {"--copies", "3 "},
  };
  for (const auto& args : cases) {
    const ParsedOptions parsed = parse(args);
    EXPECT_TRUE(parsed.error) << args[0] << (args.size() > 1 ? std::string(" ") + args[1] : "");
  }
}

// '|' makes a port's device a command; only here can one be named.
TEST(Options, APortDeviceWithABarIsACommand) {
  const ParsedOptions parsed =
      parse({"--lpt", "1=| lp -d office", "--com=2=|cat > x", "--lpt", "2=/dev/usb/lp0"});
  ASSERT_FALSE(parsed.error) << *parsed.error;
  const Options& o = parsed.options;
  ASSERT_EQ(o.parallel_devices.size(), 2u);
  EXPECT_TRUE(o.parallel_devices[0].command);
  EXPECT_EQ(o.parallel_devices[0].device, "lp -d office");
  EXPECT_FALSE(o.parallel_devices[1].command);
  EXPECT_EQ(o.parallel_devices[1].device, "/dev/usb/lp0");
  ASSERT_EQ(o.serial_devices.size(), 1u);
  EXPECT_TRUE(o.serial_devices[0].command);
  EXPECT_EQ(o.serial_devices[0].device, "cat > x");
  // Given twice, as a command or not, a port is refused.
  EXPECT_TRUE(parse({"--lpt", "1=|lp", "--lpt", "1=/dev/lp0"}).error);
}

TEST(Options, PreviewAndVersion) {
  for (const char* file : {"out.pdf", "OUT.PDF", "dir/page-%d.png", "x.Png"}) {
    const ParsedOptions parsed = parse({"--preview", file});
    ASSERT_FALSE(parsed.error) << file << ": " << *parsed.error;
    EXPECT_EQ(parsed.options.preview, file);
  }
  EXPECT_FALSE(parse({}).options.preview);
  EXPECT_TRUE(parse({"--version"}).options.version);
  const ParsedOptions bad = parse({"--preview=x.ps"});
  ASSERT_TRUE(bad.error);
  EXPECT_NE(bad.error->find(".png or .pdf"), std::string::npos) << *bad.error;
}

TEST(Options, InterpreterOfPortTypeThree) {
  const Options defaults = parse({}).options;
  EXPECT_EQ(defaults.interpreter,
            kGhostscriptBuilt ? InterpreterChoice::kGhostscript : InterpreterChoice::kNone);
  EXPECT_EQ(defaults.interpreter_device, "pdfwrite");
  EXPECT_EQ(defaults.interpreter_output, "PSDRV.PDF");
  EXPECT_EQ(defaults.interpreter_timeout, 120);

  const ParsedOptions given = parse({"--interpreter=none", "--interpreter-device", "pnggray",
                                     "--interpreter-output=%d.png", "--interpreter-timeout", "0"});
  ASSERT_FALSE(given.error) << *given.error;
  EXPECT_EQ(given.options.interpreter_timeout, 0) << "no limit";
  EXPECT_EQ(parse({"--interpreter-timeout=1000000"}).options.interpreter_timeout, 1000000);
  EXPECT_EQ(given.options.interpreter, InterpreterChoice::kNone);
  EXPECT_EQ(given.options.interpreter_device, "pnggray");
  EXPECT_EQ(given.options.interpreter_output, "%d.png") << "handed to Ghostscript as it is";

  // Ghostscript only where it was built.
  EXPECT_EQ(!parse({"--interpreter", "ghostscript"}).error, kGhostscriptBuilt);

  // Ghostscript's standard output carries its messages, not a document.
  const std::vector<std::vector<const char*>> refused = {
      {"--interpreter", "gs"},          {"--interpreter"},
      {"--interpreter-device="},        {"--interpreter-output", ""},
      {"--interpreter-output", "-"},    {"--interpreter-output", "%stdout"},
      {"--interpreter-output=%stderr"},
      // Nor psdrv's own streams, under any of their names.
      {"--interpreter-output", "/dev/stdout"}, {"--interpreter-output", "/dev/stderr"},
      {"--interpreter-output", "/dev/fd/1"},   {"--interpreter-output", "/proc/self/fd/1"},
      {"--interpreter-output", "/proc/thread-self/fd/2"},
      {"--interpreter-output", "/proc/1234/fd/1"},
      {"--interpreter-timeout", "-1"},  {"--interpreter-timeout", "1000001"},
      {"--interpreter-timeout", "two"}, {"--interpreter-timeout"},
  };
  for (const auto& args : refused) {
    EXPECT_TRUE(parse(args).error) << args[0] << (args.size() > 1 ? std::string(" ") + args[1] : "");
  }
}

// --page takes what the open's page= takes, and keeps the page it gives;
// --copies a script's number from 1 to 32767.
TEST(Options, OutputPageLandscapeAndCopies) {
  const Options defaults = parse({}).options;
  EXPECT_FALSE(defaults.output);
  EXPECT_FALSE(defaults.page);
  EXPECT_FALSE(defaults.landscape);
  EXPECT_FALSE(defaults.copies);
  const ParsedOptions given = parse({"--output", "-", "--page=a4", "--landscape", "--copies=2"});
  ASSERT_FALSE(given.error) << *given.error;
  EXPECT_EQ(given.options.output, "-");
  ASSERT_TRUE(given.options.page);
  EXPECT_EQ(given.options.page->index, 21);
  EXPECT_TRUE(given.options.landscape);
  EXPECT_EQ(given.options.copies, 2);
  EXPECT_EQ(parse({"--copies", "32767"}).options.copies, 32767);
  EXPECT_EQ(parse({"--copies", "0x10"}).options.copies, 16);
  const ParsedOptions custom = parse({"--page", "850x1100", "--output=out.ps", "--replies"});
  ASSERT_FALSE(custom.error) << *custom.error;
  ASSERT_TRUE(custom.options.page);
  EXPECT_EQ(custom.options.page->index, 255);
  EXPECT_EQ(custom.options.page->width, 850);
  EXPECT_EQ(custom.options.page->height, 1100);
  EXPECT_EQ(parse({"--page", "59"}).options.page->index, 59);
}

TEST(Options, HelpNamesTheDefaultDriverDirectory) {
  const std::string text = usage_text("/some/driver/dir");
  EXPECT_NE(text.find("/some/driver/dir"), std::string::npos);
  EXPECT_NE(text.find("Drive C is the driver directory"), std::string::npos);
}

TEST(ReplyPrinter, PrintsSignedWordsAndEmptyLists) {
  const std::int16_t words[] = {2549, 3299, -1};
  const std::int16_t points[] = {4, 4, -32768, 32767};
  EXPECT_EQ(format_reply(1, 1, 1, words, points),
            "reply 1 result=1 handle=1 int=2549,3299,-1 pts=4,4,-32768,32767");
  EXPECT_EQ(format_reply(-1, 0, -7, {}, {}), "reply -1 result=0 handle=-7 int= pts=");
}

}  // namespace
}  // namespace psdrv::host
