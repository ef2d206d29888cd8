#include "io/off_writer.h"

#include <cstddef>

#include "io/block_writer.h"
#include "io/number_text.h"
#include "io/output_file.h"
#include "io/record_text.h"

namespace tessary {

bool writeOff(const std::string& path, const Mesh& mesh, bool withNormals, std::string* error, Progress& progress) {
    OutputFile file;
    if (!file.open(path)) {
        if (error != nullptr) {
            *error = file.error();
        }
        return false;
    }
    const auto vertices = static_cast<std::size_t>(mesh.vertexCount());
    const auto faces = static_cast<std::size_t>(mesh.faceCount());
    std::string& out = file.text();
    out += withNormals ? "NOFF\n" : "OFF\n";
    appendInt(out, mesh.vertexCount());
    out += ' ';
    appendInt(out, mesh.faceCount());
    out += ' ';
    appendInt(out, mesh.edgeCount());
    out += '\n';
    // Line i is the i-th record newest first; a vertex's number is its line.
    progress.beginPhase(0.0, 0.4, vertices);
    writeRecordBlocks(file, vertices, progress, [&](std::size_t i, std::string& text) {
        const VertexId v(static_cast<std::uint32_t>(vertices - 1 - i));
        appendVectorText(text, mesh.position(v));
        if (withNormals) {
            text += ' ';
            appendVectorText(text, mesh.normal(v));
        }
        text += '\n';
    });
    progress.beginPhase(0.4, 1.0, faces);
    writeRecordBlocks(file, faces, progress, [&](std::size_t i, std::string& text) {
        appendFaceLine(text, mesh, FaceId(static_cast<std::uint32_t>(faces - 1 - i)));
    });
    progress.checkCancel();
    if (file.commit()) {
        return true;
    }
    if (error != nullptr) {
        *error = file.error();
    }
    return false;
}

}  // namespace tessary
