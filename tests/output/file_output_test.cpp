/*
 * Checks the output channel, mostly as it writes to a file: an open takes a buffer and a handle,
 * bytes collect in blocks of 1024, and the close writes the rest and gives both back. A full
 * buffer is written when the next byte arrives, not when it fills. A failure shows an alert and
 * makes state.output_suppressed non-zero; from then on bytes are dropped, even after a close and a
 * new open. The tests set failures on the simulated disk and memory, then compare the writes, the
 * alerts and the driver state.
 */
#include <algorithm>
#include <string>

#include "output/alerts.h"
#include "output/out_byte.h"
#include "output/port_ops.h"
#include "support/driver_fixture.h"

namespace psdrv::test {
namespace {

class FileOutput : public DriverTest {
 protected:
  void put(std::size_t n, char c = 'x') {
    for (std::size_t i = 0; i < n; ++i) out_byte(static_cast<std::uint8_t>(c));
  }
  // How many alerts have been shown so far.
  std::size_t alerts_shown() const { return alerts.shown.size(); }
};

TEST_F(FileOutput, BufferIsWrittenInBlocksOf1024) {
  open_file_output();
  put(1024);
  EXPECT_TRUE(files.write_sizes().empty()) << "the 1024th byte stays in the buffer";
  EXPECT_EQ(state.out_count, 1024);
  out_byte('y');
  ASSERT_EQ(files.write_sizes().size(), 1u);
  EXPECT_EQ(files.write_sizes()[0], 1024);
  EXPECT_EQ(state.out_count, 1);
  EXPECT_EQ(state.out_buffer[0], 'y');
  // These bring the total to 3072, which leaves a full buffer at the close; it goes out as one
  // more block of 1024, with no empty write after it.
  put(2047);
  channel_close();
  EXPECT_EQ(files.write_sizes(), (std::vector<std::uint16_t>{1024, 1024, 1024}));
  EXPECT_EQ(files.contents("C:\\OUT.PS").size(), 3072u);
  EXPECT_EQ(state.out_handle, 0);
  EXPECT_EQ(memory.outstanding(), 0);
  EXPECT_EQ(files.open_handles(), 0);
}

// A run of bytes in one out_bytes call is what as many out_byte calls
// would have written, in the same blocks of 1024.
TEST_F(FileOutput, RunsOfBytesFillTheSameBlocks) {
  std::string bytes;
  // 26 does not divide 1024, so a lost block made good by a repeated one would still change the
  // contents.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>('a' + i % 26);
  for (const std::size_t piece : {1u, 7u, 1023u, 1024u, 1025u, 5000u}) {
    SCOPED_TRACE(piece);
    fresh_load();
    // A new disk is needed because an open appends to an existing OUT.PS, and the list of write
    // sizes must start empty.
    files = SimDosFiles();
    open_file_output();
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      const std::size_t n = std::min(piece, bytes.size() - at);
      out_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), n);
    }
    EXPECT_EQ(files.write_sizes(), (std::vector<std::uint16_t>{1024, 1024, 1024, 1024}));
    channel_close();
    EXPECT_EQ(files.write_sizes().back(), 5000 - 4 * 1024);
    EXPECT_EQ(files.contents("C:\\OUT.PS"), bytes);
  }
}

TEST_F(FileOutput, AFailedWriteInsideARunDropsTheRestOfIt) {
  set_driver_directory(2, "");
  // Entry 9 alone reads "nine", so the text of an alert tells which number was raised; other tests
  // here build their files the same way.
  files.add_file("C:\\PRTRERR.STR", "~0~1~2~3~4~5~6~7~8~1nine~10~");
  files.fail_write_at = 1;  // the second block
  open_file_output();
  const std::string bytes(4000, 'r');
  out_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  ASSERT_EQ(alerts_shown(), 1u);
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_EQ(files.write_sizes().size(), 2u) << "no write after the failed one";
  out_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), 10);
  channel_close();
  EXPECT_EQ(alerts_shown(), 1u);
  EXPECT_EQ(files.contents("C:\\OUT.PS"), std::string(1024, 'r'));
}

// The room for text formatted straight into the buffer: only an open file
// while output flows has it, and what is committed there is written.
TEST_F(FileOutput, RoomIsTheFreeEndOfAnOpenFilesBuffer) {
  std::uint8_t* at = nullptr;
  EXPECT_EQ(out_room(at), 0u) << "no file is open";
  open_file_output();
  ASSERT_EQ(out_room(at), 1024u);
  at[0] = 'o';
  at[1] = 'k';
  out_commit(2);
  put(1000);
  // 2 bytes committed and 1000 put make 1002 used, and 1024 - 1002 is 22.
  ASSERT_EQ(out_room(at), 22u);
  EXPECT_EQ(at, state.out_buffer + 1002);
  put(22);
  EXPECT_EQ(out_room(at), 0u) << "a full buffer has no room until it is written";
  state.port_type = kPortInterpreter;
  EXPECT_EQ(out_room(at), 0u);
  state.port_type = kPortFile;
  state.output_suppressed = 1;
  EXPECT_EQ(out_room(at), 0u);
  // Output must flow again before the close, or the full buffer would be dropped instead of
  // written.
  state.output_suppressed = 0;
  channel_close();
  EXPECT_EQ(files.contents("C:\\OUT.PS"), "ok" + std::string(1022, 'x'));
}

TEST_F(FileOutput, SmallDocumentReachesTheFileAtClose) {
  open_file_output();
  put(10, 'a');
  EXPECT_EQ(files.contents("C:\\OUT.PS"), "");
  channel_close();
  EXPECT_EQ(files.contents("C:\\OUT.PS"), std::string(10, 'a'));
}

TEST_F(FileOutput, ExistingFileIsAppendedTo) {
  files.add_file("C:\\OUT.PS", "old document\n");
  open_file_output("c:\\out.ps");
  put(3, 'n');
  channel_close();
  EXPECT_EQ(files.contents("C:\\OUT.PS"), "old document\nnnn");
}

TEST_F(FileOutput, MissingFileIsCreated) {
  open_file_output("C:\\NEW.PS");
  put(2, 'z');
  channel_close();
  EXPECT_EQ(files.contents("C:\\NEW.PS"), "zz");
  EXPECT_EQ(alerts_shown(), 0u);
  EXPECT_EQ(state.output_suppressed, 0);
}

TEST_F(FileOutput, RefusedMemoryShowsAlert10) {
  set_driver_directory(2, "");
  files.add_file("C:\\PRTRERR.STR", "~0~1~2~3~4~5~6~7~8~9~1ten~");
  // The buffer is asked for before the file is created, so a refusal leaves no empty file behind.
  memory.refuse = true;
  open_file_output();
  ASSERT_EQ(alerts_shown(), 1u);
  EXPECT_EQ(alerts.shown[0].text, "ten");
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_EQ(state.out_handle, 0);
  EXPECT_FALSE(files.exists("C:\\OUT.PS")) << "nothing is created without a buffer";
}

TEST_F(FileOutput, FileThatCannotBeCreatedShowsAlert8) {
  set_driver_directory(2, "");
  files.add_file("C:\\PRTRERR.STR", "~0~1~2~3~4~5~6~7~1eight~9~10~");
  files.refuse_create = true;
  open_file_output();
  ASSERT_EQ(alerts_shown(), 1u);
  EXPECT_EQ(alerts.shown[0].text, "eight");
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_EQ(state.out_handle, 0);
  EXPECT_EQ(memory.outstanding(), 0) << "the buffer is given back";
  put(5);
  channel_close();
  EXPECT_EQ(alerts_shown(), 1u) << "no further alerts";
}

// A write that a file system reports only at the close (a network disk, a
// quota) is a failed write like any other.
TEST_F(FileOutput, AFailedCloseShowsAlert9) {
  set_driver_directory(2, "");
  files.add_file("C:\\PRTRERR.STR", "~0~1~2~3~4~5~6~7~8~1nine~10~");
  open_file_output();
  put(10);
  // The handle and the buffer are given up even though the close fails, so a failed document holds
  // on to nothing.
  files.fail_close = true;
  channel_close();
  ASSERT_EQ(alerts_shown(), 1u);
  EXPECT_EQ(alerts.shown[0].text, "nine");
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_EQ(state.out_handle, 0);
  EXPECT_EQ(files.open_handles(), 0);
  EXPECT_EQ(memory.outstanding(), 0);
}

// The numbers are write indexes counted from 0, and -1 means that this kind of failure does not
// happen.
struct WriteFault {
  const char* name;
  int fail_write_at;
  int short_write_at;
};

class FileWriteFaults : public FileOutput, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(FileWriteFaults, FailedOrShortWriteShowsAlert9AndKeepsWhatWasWritten) {
  set_driver_directory(2, "");
  files.add_file("C:\\PRTRERR.STR", "~0~1~2~3~4~5~6~7~8~1nine~10~");
  files.fail_write_at = GetParam().fail_write_at;
  files.short_write_at = GetParam().short_write_at;
  open_file_output();
  put(1024, 'a');
  put(1024, 'b');  // the first block goes out
  // The first b sent the block of a and the rest filled the buffer again, so the first c triggers
  // the second write. Its failure raises one alert, and the c bytes after it raise none.
  put(1024, 'c');  // the second block fails
  ASSERT_EQ(alerts_shown(), 1u);
  EXPECT_EQ(alerts.shown[0].text, "nine");
  EXPECT_NE(state.output_suppressed, 0);
  const std::uint16_t count_at_failure = state.out_count;
  put(3000, 'd');
  EXPECT_EQ(state.out_count, count_at_failure) << "dropped bytes change nothing";
  channel_close();
  EXPECT_EQ(alerts_shown(), 1u);
  EXPECT_EQ(files.write_sizes().size(), 2u) << "close writes nothing more";
  const std::string contents = files.contents("C:\\OUT.PS");
  // Only the first block is compared, because a short write can leave part of the second one in
  // the file.
  EXPECT_EQ(contents.substr(0, 1024), std::string(1024, 'a'));
  EXPECT_EQ(files.open_handles(), 0) << "the file is still closed";
  EXPECT_EQ(memory.outstanding(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, FileWriteFaults,
                         ::testing::Values(WriteFault{"Failed", 1, -1}, WriteFault{"Short", -1, 1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(FileOutput, SuppressionOutlivesCloseAndReopen) {
  files.refuse_create = true;
  open_file_output("C:\\A.PS");
  ASSERT_NE(state.output_suppressed, 0);
  // The failed open left no handle, but output_suppressed keeps its value over the close, so the
  // next open finds it non-zero although the file could now be created.
  channel_close();

  files.refuse_create = false;
  open_file_output("C:\\B.PS");
  put(10);
  channel_close();
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_EQ(files.contents("C:\\B.PS"), "") << "a reopened channel still writes nothing";
}

TEST_F(FileOutput, SuppressedByteChangesNothing) {
  open_file_output();
  put(5);
  state.output_suppressed = 1;
  const std::uint16_t before = state.out_count;
  out_byte('q');
  EXPECT_EQ(state.out_count, before);
  EXPECT_TRUE(files.write_sizes().empty());
}

TEST_F(FileOutput, BytesBeforeAnyOpenGoNowhere) {
  // The port type alone does not open a channel: with no open file, 2000 bytes are neither counted
  // nor written.
  state.port_type = kPortFile;
  put(2000);
  EXPECT_TRUE(files.write_sizes().empty());
  EXPECT_EQ(state.out_count, 0);
}

TEST_F(FileOutput, SuppressionSaturatesInsteadOfWrapping) {
  // Zero means that output flows, so a step from 0xFFFF to 0 would switch it on again after a
  // failure.
  state.output_suppressed = 0xFFFF;
  raise_output_suppressed();
  EXPECT_EQ(state.output_suppressed, 0xFFFF);
}

TEST_F(FileOutput, UnknownPortTypeFailsTheOpen) {
  state.port_type = 4;
  channel_open();
  EXPECT_NE(state.output_suppressed, 0);
  // Nothing is checked from here on; the test asks that a byte and a close after a failed open
  // return normally.
  out_byte('x');
  channel_close();
}

TEST_F(FileOutput, InterpreterThatIsNotThereFailsTheOpen) {
  state.port_type = kPortInterpreter;
  channel_open();
  ASSERT_EQ(alerts_shown(), 1u);
  // This text is a constant of the driver, not an entry of PRTRERR.STR, so the alert needs no
  // error file on the disk.
  EXPECT_EQ(alerts.shown[0].text, kAlertTextInterpreterMissing);
  EXPECT_EQ(alerts.shown[0].default_button, 1);
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_EQ(memory.outstanding(), 0);
}

}  // namespace
}  // namespace psdrv::test
