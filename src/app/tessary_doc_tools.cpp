// Placeholder until the mesh tools land.
#include "app/tessary_doc.h"

namespace tessary {

Refusal CTessaryDoc::decimateRefusal() const { return Refusal::NotAvailable; }
// Both ends are excluded: for a mesh of 100 faces the targets 4 to 99 pass, while 3 and 100 do
// not. A mesh of 4 faces or fewer has no target in range.
bool CTessaryDoc::decimateTargetInRange(int target) const { return target > 3 && target < mesh().faceCount(); }
bool CTessaryDoc::decimate(int) { return false; }
Refusal CTessaryDoc::vertexToolRefusal() const { return Refusal::NotAvailable; }
bool CTessaryDoc::perturb(double) { return false; }
bool CTessaryDoc::normalize() { return false; }
bool CTessaryDoc::transform(const Vector3&, const Vector3&, const Vector3&, const Vector3&) { return false; }
Refusal CTessaryDoc::tessellateRefusal() const { return Refusal::NotAvailable; }
bool CTessaryDoc::tessellate() { return false; }

}  // namespace tessary
