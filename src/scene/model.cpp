/*
 * Tracks when the drawn picture goes stale and gives up its GL names without calling GL. Flag and
 * mesh changes update listCurrent and changeCount; mesh changes also go through releaseList, which
 * queues list and buffer names before forgetting them. The material and wire colour setters only
 * store the value, leaving the caller to act on the result.
 */
#include "scene/model.h"

#include "scene/model_arrays.h"

namespace tessary {

ColorSource colorSourceOf(const Mesh& mesh, std::uint32_t displayFlags) {
    if ((displayFlags & ShowColors) == 0 || (displayFlags & ShowFaces) == 0) {
        return ColorSource::None;
    }
    if (mesh.hasFaceColors()) {
        return ColorSource::Faces;
    }
    return mesh.hasVertexColors() ? ColorSource::Vertices : ColorSource::None;
}

Model::~Model() {
    releaseList();
}

void Model::releaseList() {
    if (displayList != 0) {
        releasedLists.push_back(displayList);
    }
    displayList = 0;
    releasePicture(picture);
    releasePicture(standIn);
}

void Model::releasePicture(ModelPicture& dropped) {
    for (unsigned buffer : dropped.buffers.names()) {
        if (buffer != 0) {
            releasedBuffers.push_back(buffer);
        }
    }
    // The names must be queued first: this assignment zeroes them and lets go of the arrays.
    dropped = ModelPicture{};
}

void Model::dropStandIn() {
    releasePicture(standIn);
}

void Model::setFlag(std::uint32_t flag, bool on) {
    if (hasFlag(flag) == on) {
        return;
    }
    // The flip works because the bit is known to differ, so `flag` must be a single bit: with
    // displayFlags 5, passing 3 and false would give 6.
    displayFlags ^= flag;
    listCurrent = false;
    ++changeCount;
}

bool Model::setOutsideMaterial(const Material& m) {
    outsideMaterial = m;
    return true;
}

bool Model::setInsideMaterial(const Material& m) {
    insideMaterial = m;
    return true;
}

bool Model::setWireColor(PackedColor color) {
    wireColor = {static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>((color >> 8) & 0xFF),
                 static_cast<std::uint8_t>((color >> 16) & 0xFF)};
    return hasFlag(ShowWireframe);
}

PackedColor Model::getWireColor() const {
    return static_cast<PackedColor>(wireColor[0]) + 256u * wireColor[1] + 65536u * wireColor[2];
}

void Model::clear() {
    // Assigning frees the arrays; clear() would keep their capacity.
    mesh = Mesh();
    releaseList();
    ++changeCount;
    listCurrent = true;
}

void Model::meshChanged() {
    releaseList();
    ++changeCount;
    listCurrent = mesh.isEmpty();
}

}  // namespace tessary
