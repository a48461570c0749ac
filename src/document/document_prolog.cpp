#include "document/document_prolog.h"

namespace psdrv {

// The prolog writer is not built yet: a pending prolog writes nothing.
void write_document_prolog() {}

}  // namespace psdrv
