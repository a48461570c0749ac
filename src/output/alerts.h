// Alerts: the messages that tell the user why output cannot go on. Texts of
// numbered errors come from the error string file PRTRERR.STR of the driver
// directory, read afresh for every alert.
#pragma once

#include <cstdint>

namespace psdrv {

// Error numbers, which are entries of the error string file.
enum AlertNumber : int {
  kAlertPortNotReady = 0,      // serial port not ready, printer not answering
  kAlertPrinterOffline = 1,    // printer not selected
  kAlertOutOfPaper = 2,        // printer out of paper
  kAlertInterpreterRetry = 5,  // interpreter error that may be retried
  kAlertCannotCreateFile = 8,  // output file can be neither opened nor created
  kAlertWriteFailed = 9,       // writing the output file failed or was short
  kAlertNoMemory = 10,         // no memory for the output buffer
};

// The button that means "try again" wherever a retry is offered.
inline constexpr std::int16_t kAnswerRetry = 2;

// Shown when the error string file cannot be used.
inline constexpr char kAlertTextFallback[] = "[3][Unable to process the error string file.][ Abort ]";
inline constexpr char kAlertTextProcessingError[] =
    "[3][PostScript processing error!|1.  Note what you just did.|2.  Use Save As... to save your "
    "work.|3.  Call Technical Support.][ Sorry ]";
inline constexpr char kAlertTextInterpreterMissing[] =
    "[3][Your PostScript DOS device driver has|not been installed. Please install the|device "
    "driver and try again.][ Abort ]";
inline constexpr char kAlertTextInterpreterFatal[] =
    "[3][A fatal error has been encountered by|your PostScript interpreter. Please|reload the "
    "interpreter and try again.][ Abort ]";

// Shows the alert of error number `number` (or the fallback) and returns the
// button chosen. Touches no state of the output channel.
std::int16_t alert_error(int number);

// Shows an alert string with a default button; returns the button chosen.
std::int16_t alert_show(std::int16_t default_button, const char* text);

}  // namespace psdrv
