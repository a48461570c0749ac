#include "platform/sim/sim_interpreter.h"

#include <algorithm>

namespace psdrv {
namespace {

template <typename T>
T next(std::deque<T>& script, const T& steady) {
  if (script.empty()) return steady;
  const T answer = script.front();
  script.pop_front();
  return answer;
}

}  // namespace

void SimInterpreter::record(char request) {
  requests += request;
  if (requests.size() >= kStallLimit) stalled = true;
}

bool SimInterpreter::vector_set() {
  record('V');
  return vector;
}

InterpreterReply SimInterpreter::status() {
  record('S');
  if (stalled) return {kInterpReady | kInterpMessageWaiting, 0, false};
  return {next(statuses, steady_status), 0, carry};
}

InterpreterReply SimInterpreter::read_message(std::uint8_t* message) {
  record('M');
  // A whole buffer's worth, so that a buffer too small shows at once.
  std::fill(message, message + kInterpreterMessageSize, std::uint8_t{'m'});
  if (stalled) return {kInterpReady | kInterpAgain, kMessageGroupEnd, false};
  const Message answer = next(messages, steady_message);
  return {answer.status, answer.code, false};
}

InterpreterReply SimInterpreter::send_block(const std::uint8_t* data, std::uint16_t count,
                                            std::uint16_t end_of_job) {
  record('B');
  blocks.push_back({std::vector<std::uint8_t>(data, data + count), end_of_job});
  if (stalled) return {kInterpReady, 0, false};
  return {next(send_replies, steady_send), 0, false};
}

}  // namespace psdrv
