#pragma once
// The parts every 3MF package starts with: what its kinds of part are, and the relationship
// that names the model part, 3D/3dmodel.model, for the caller to write next.

#include <string_view>

#include "io/zip_package.h"

namespace tessary {

inline void beginThreeMfPackage(ZipPackage& package) {
    constexpr std::string_view kContentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>"
        "</Types>\n";
    constexpr std::string_view kRelationships =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
        "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>"
        "</Relationships>\n";
    package.begin("[Content_Types].xml");
    package.add(kContentTypes);
    package.begin("_rels/.rels");
    package.add(kRelationships);
}

}  // namespace tessary
