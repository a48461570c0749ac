// The document prolog, written before the first call that draws.
#pragma once

namespace psdrv {

// Writes the rest of the prolog after the document header. The dispatcher
// calls it once the prolog is pending and a call that is not a pure setting
// arrives.
void write_document_prolog();

}  // namespace psdrv
