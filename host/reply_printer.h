// The reply line that --replies prints after every call.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace psdrv::host {

// "reply OP result=R handle=H int=W,W,... pts=X,Y,...": the opcode, the
// result word, control[6] after the call, the control[4] words of int_out
// and the control[2] points of pts_out (as x,y words), all signed decimals.
std::string format_reply(std::int16_t opcode, std::int16_t result, std::int16_t handle,
                         std::span<const std::int16_t> int_out,
                         std::span<const std::int16_t> pts_out_words);

}  // namespace psdrv::host
