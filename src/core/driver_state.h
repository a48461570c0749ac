// DriverState: the one record that holds every piece of the driver's state,
// from load to unload. Each subsystem declares the fields it owns in its own
// header; the record joins them, so every field is reached by its own name
// (state.control, state.page_max_y, state.output_suppressed ...).
//
// A field's default initialiser is its value when the driver is loaded.
// Open workstation resets the fields its subsystems list; nothing else
// clears the record, except fresh_load(), which puts the driver back into its
// just-loaded state (the host does it once, tests before every case).
#pragma once

#include "config/config_state.h"
#include "config/file_state.h"
#include "config/font_state.h"
#include "core/call_state.h"
#include "core/document_settings.h"
#include "core/inquiry_state.h"
#include "document/include_state.h"
#include "document/page_state.h"
#include "graphics/attribute_state.h"
#include "graphics/clip_state.h"
#include "graphics/colour_state.h"
#include "graphics/path_state.h"
#include "output/alert_state.h"
#include "output/output_state.h"
#include "raster/raster_state.h"
#include "text/alpha_state.h"
#include "text/font_download_state.h"
#include "text/text_cache_state.h"
#include "writer/page_frame.h"

namespace psdrv {

struct DriverState : CallState,
                     InquiryState,
                     DocumentSettings,
                     PageFrame,
                     PageState,
                     IncludeState,
                     FileServiceState,
                     FontTableState,
                     ConfigState,
                     AttributeState,
                     ColourState,
                     ClipState,
                     PathState,
                     TextCacheState,
                     FontDownloadState,
                     AlphaState,
                     RasterState,
                     OutputState,
                     AlertState {};

extern DriverState state;

// Puts DriverState back to its values at load. A channel still open is
// closed first, so that what it holds reaches its file and its buffer and
// handle are given back. The installed platform services and the image
// header are not part of the state and stay as they are.
void fresh_load();

}  // namespace psdrv
