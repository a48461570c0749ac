// The user's request that the host stop: an interrupt from the keyboard, a
// request to terminate, the terminal hanging up. Nothing of the driver runs
// when it arrives; the driver asks for it at every try of a device wait
// (a printer that is busy, a serial line held back, an interpreter that is
// not ready). Once it is there, each such wait gives up at once, without an
// alert, and the output is switched off, so that the call returns and the
// host can end the document and stop.
#pragma once

namespace psdrv {

class InterruptService {
 public:
  virtual ~InterruptService() = default;
  // True from the request on.
  virtual bool requested() = 0;
};

}  // namespace psdrv
