#pragma once
// The status bar's summary of the document's mesh: "2,904 vertices · 5,804 triangles ·
// closed". The face noun is the mesh kind the commands go by (triangles, quads, polygons);
// "not regular" follows when the mesh is not a clean manifold, which is why the commands
// that need one are greyed. Empty when the document has no mesh. Digits are grouped with
// commas whatever the locale.

#include <string>

#include "document/tessary_doc.h"

namespace tessary {

std::string meshStatusText(const CTessaryDoc& doc);
// 1234567 as "1,234,567".
std::string groupedCount(long long n);

}  // namespace tessary
