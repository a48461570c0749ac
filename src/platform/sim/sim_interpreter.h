// A resident interpreter that answers from scripts, for tests of every path
// of the interpreter link: status bits, message codes and refused sends in
// any order the test writes down.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/interpreter_service.h"

namespace psdrv {

class SimInterpreter final : public InterpreterService {
 public:
  struct Message {
    std::uint16_t code = 0;              // DX
    std::uint8_t status = kInterpReady;  // AH after the read
  };
  struct Block {
    std::vector<std::uint8_t> data;  // CX bytes
    std::uint16_t end_of_job = 0;    // DX
  };

  bool vector = true;  // vector 7Fh is set
  bool carry = false;  // status requests return with the carry set

  // Each kind of request takes its answers from its own list, in order;
  // when the list is used up, the steady answer follows.
  std::deque<std::uint8_t> statuses;
  std::uint8_t steady_status = kInterpReady;
  std::deque<Message> messages;
  Message steady_message;
  std::deque<std::uint8_t> send_replies;  // kInterpAgain refuses the block
  std::uint8_t steady_send = kInterpReady;

  // What the driver asked, one letter a request: V the vector, S status,
  // M read message, B send block.
  std::string requests;
  std::vector<Block> blocks;  // every send, refused ones included

  // A driver that never stops asking would hang its test. After this many
  // requests the simulator records the stall and answers so that every wait
  // of the link ends: ready with a message waiting, a message that closes
  // its group, a block taken.
  static constexpr std::size_t kStallLimit = 100000;
  bool stalled = false;

  bool vector_set() override;
  InterpreterReply status() override;
  InterpreterReply read_message(std::uint8_t* message) override;
  InterpreterReply send_block(const std::uint8_t* data, std::uint16_t count,
                              std::uint16_t end_of_job) override;

 private:
  void record(char request);
};

}  // namespace psdrv
