// Placeholder until the subdivision schemes land.
#include "app/tessary_doc.h"

namespace tessary {

Refusal CTessaryDoc::subdivideRefusal(SubdivisionScheme) const { return Refusal::NotAvailable; }
bool CTessaryDoc::subdivide(SubdivisionScheme) { return false; }

}  // namespace tessary
