/*
 * Saves a mesh as STL, PLY, OBJ or a binary point cloud. Each writer opens its output through
 * start, puts a header into it, hands the records to a block writer and ends in finish, which
 * commits the file. The block writers call back with a record number, which is turned into an id
 * counted down from the last one, so a callback depends on no earlier record. Callbacks only read
 * the mesh and fill the buffer they are given, which lets blocks be formatted side by side.
 */
#include "io/mesh_writers.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "io/block_writer.h"
#include "io/number_text.h"
#include "io/output_file.h"
#include "io/record_text.h"

namespace tessary {

// putInt32 and putFloats copy values just as they lie in memory, so the host's byte order becomes
// the file's, and binary STL is little-endian by convention.
static_assert(std::endian::native == std::endian::little, "binary writers assume a little-endian host");

namespace {

bool start(OutputFile& file, const std::string& path, std::string* error) {
    if (file.open(path)) {
        return true;
    }
    if (error != nullptr) {
        *error = file.error();
    }
    return false;
}

// The last step of every writer, called once all records are handed over.
bool finish(OutputFile& file, std::string* error, Progress& progress) {
    // A cancel thrown here leaves before commit, so the old file is not replaced.
    progress.checkCancel();
    if (file.commit()) {
        return true;
    }
    if (error != nullptr) {
        *error = file.error();
    }
    return false;
}

// Record i of a newest-first walk over n records.
FaceId faceAt(std::size_t faces, std::size_t i) {
    // With 5 faces, record 0 is face 4 and record 4 is face 0. i must stay below the count, or the
    // unsigned subtraction wraps.
    return FaceId(static_cast<std::uint32_t>(faces - 1 - i));
}
VertexId vertexAt(std::size_t vertices, std::size_t i) {
    return VertexId(static_cast<std::uint32_t>(vertices - 1 - i));
}

// Borrowed pointers into the mesh's positions, valid only while the mesh is left unchanged.
struct Facet {
    const Vector3* corner[3];
};

// Follows next twice from the face's first half-edge and takes each origin, which keeps the
// corners in the face's own winding order. Nothing is triangulated, so a fourth corner would not
// be seen.
Facet facetOf(const Mesh& mesh, FaceId f) {
    const HalfEdgeId h = mesh.halfEdge(f);
    const HalfEdgeId h1 = mesh.next(h);
    const HalfEdgeId h2 = mesh.next(h1);
    return {{&mesh.position(mesh.origin(h)), &mesh.position(mesh.origin(h1)), &mesh.position(mesh.origin(h2))}};
}

// Narrows to float first, so ASCII STL holds the same precision as binary STL. Six fixed decimals
// mean that 0.0000001 comes out as 0.000000.
void appendFloatTriple(std::string& out, const Vector3& v) {
    float f[3];
    v.toFloats(f);
    appendFixed(out, f[0], 6);
    out += ' ';
    appendFixed(out, f[1], 6);
    out += ' ';
    appendFixed(out, f[2], 6);
}

// Moves the caller's pointer on by 12 bytes, so calls in a row lay out a record field by field.
// memcpy is needed because 50-byte STL records leave floats at unaligned addresses.
void putFloats(char*& p, const Vector3& v) {
    float f[3];
    v.toFloats(f);
    std::memcpy(p, f, sizeof f);
    p += sizeof f;
}

void putInt32(char*& p, std::int32_t v) {
    std::memcpy(p, &v, sizeof v);
    p += sizeof v;
}

// A colour as a line's tail: " r g b" in 0..255 and " a" too when the file keeps alpha, or
// (for OBJ) " r g b" as fractions of full, enough digits to read back the same byte.
enum class ColorText { Bytes, BytesWithAlpha, Fractions };

// Each channel brings its own leading space, so the text can follow a position or face directly.
// For a fraction, 128 becomes 0.501961, and 255 times that rounds back to 128. Alpha is dropped in
// every form but BytesWithAlpha.
void appendColorText(std::string& out, const Rgba& c, ColorText form) {
    const std::uint8_t channels[4] = {c.r, c.g, c.b, c.a};
    const int count = form == ColorText::BytesWithAlpha ? 4 : 3;
    for (int k = 0; k < count; ++k) {
        out += ' ';
        if (form == ColorText::Fractions) {
            appendGeneral6(out, channels[k] / 255.0);
        } else {
            appendInt(out, channels[k]);
        }
    }
}

// One translucent colour is enough to give the whole element an alpha column, since a PLY header
// declares the same properties for all records of an element. An empty list gives false.
bool anyTranslucent(const std::vector<Rgba>& colors) {
    for (const Rgba& c : colors) {
        if (c.a != 255) {
            return true;
        }
    }
    return false;
}

// The caller sets the progress phase first. Lines follow the newest-first order that the face
// indices count in, so changing vertexAt alone would make faces point at the wrong vertices.
void writeVertexPositions(OutputFile& file, const Mesh& mesh, const char* prefix, Progress& progress,
                          std::optional<ColorText> colors = std::nullopt) {
    const auto vertices = static_cast<std::size_t>(mesh.vertexCount());
    writeRecordBlocks(file, vertices, progress, [&](std::size_t i, std::string& text) {
        text += prefix;
        const VertexId v = vertexAt(vertices, i);
        appendVectorText(text, mesh.position(v));
        if (colors) {
            appendColorText(text, mesh.color(v), *colors);
        }
        text += '\n';
    });
}

// The order of these properties must match the order in which appendColorText writes the channels.
// Each piece starts with a line break and ends without one, as the rest of the header is pieced
// together.
void appendColorProperties(std::string& out, bool alpha) {
    out += "\nproperty uchar red\nproperty uchar green\nproperty uchar blue";
    if (alpha) {
        out += "\nproperty uchar alpha";
    }
}

}  // namespace

bool writeStlBinary(const std::string& path, const Mesh& mesh, std::string* error, Progress& progress) {
    OutputFile file;
    if (!start(file, path, error)) {
        return false;
    }
    char header[84];
    // The title must not begin with "solid", by which many readers recognise ASCII STL.
    static const char kTitle[] = "Binary STL file created by Tessary.";
    static_assert(sizeof kTitle == 36, "35 characters and the terminating zero");
    std::memcpy(header, kTitle, sizeof kTitle);
    // The title takes 36 bytes with its zero, so 44 spaces fill the 80-byte field and the facet
    // count lands at offset 80.
    std::memset(header + sizeof kTitle, ' ', 80 - sizeof kTitle);
    char* p = header + 80;
    putInt32(p, mesh.faceCount());
    file.write(header, sizeof header);

    // 12 bytes of normal, 36 of corners and 2 of attribute count. The callback has to fill all 50.
    constexpr std::size_t kRecord = 50;
    const auto faces = static_cast<std::size_t>(mesh.faceCount());
    progress.beginPhase(0.0, 1.0, faces);
    writeFixedRecordBlocks(file, faces, kRecord, progress, [&](std::size_t i, char* q) {
        const FaceId f = faceAt(faces, i);
        const Facet t = facetOf(mesh, f);
        putFloats(q, mesh.normal(f));
        for (const Vector3* c : t.corner) {
            putFloats(q, *c);
        }
        // After four triples q has moved 48 bytes, so these are the record's last two.
        q[0] = q[1] = 0;  // attribute byte count
    });
    return finish(file, error, progress);
}

bool writeStlAscii(const std::string& path, const Mesh& mesh, const std::string& solidName, std::string* error,
                   Progress& progress) {
    OutputFile file;
    if (!start(file, path, error)) {
        return false;
    }
    file.text() += "solid " + solidName + " - Created by Tessary\n";
    const auto faces = static_cast<std::size_t>(mesh.faceCount());
    progress.beginPhase(0.0, 1.0, faces);
    writeRecordBlocks(file, faces, progress, [&](std::size_t i, std::string& out) {
        const FaceId f = faceAt(faces, i);
        const Facet t = facetOf(mesh, f);
        out += "  facet normal ";
        appendFloatTriple(out, mesh.normal(f));
        out += "\n    outer loop\n";
        for (const Vector3* c : t.corner) {
            out += "      vertex ";
            appendFloatTriple(out, *c);
            out += '\n';
        }
        out += "    endloop\n  endfacet\n";
    });
    // Added only after the blocks are written, so that it closes the file, and with the same name
    // as the opening line.
    file.text() += "endsolid " + solidName + "\n";
    return finish(file, error, progress);
}

bool writePly(const std::string& path, const Mesh& mesh, std::string* error, Progress& progress, ColorOutput colors) {
    const bool withColors = colors == ColorOutput::Written;
    OutputFile file;
    if (!start(file, path, error)) {
        return false;
    }
    std::string& out = file.text();
    out += "ply\nformat ascii 1.0\ncomment Created by Tessary.\nelement vertex ";
    appendInt(out, mesh.vertexCount());
    out += "\nproperty double x\nproperty double y\nproperty double z";
    // Settled before any record is written, because the header must announce exactly the columns
    // the lines will hold. This one value drives both. Vertices and faces are decided apart, so
    // translucent vertices do not add alpha to opaque faces.
    std::optional<ColorText> vertexColors;
    if (withColors && mesh.hasVertexColors()) {
        vertexColors = anyTranslucent(mesh.vertexColors()) ? ColorText::BytesWithAlpha : ColorText::Bytes;
        appendColorProperties(out, vertexColors == ColorText::BytesWithAlpha);
    }
    out += "\nelement face ";
    appendInt(out, mesh.faceCount());
    out += "\nproperty list uchar int vertex_index";
    std::optional<ColorText> faceColors;
    if (withColors && mesh.hasFaceColors()) {
        faceColors = anyTranslucent(mesh.faceColors()) ? ColorText::BytesWithAlpha : ColorText::Bytes;
        appendColorProperties(out, faceColors == ColorText::BytesWithAlpha);
    }
    out += "\nend_header\n";
    // Vertices take the first 40% of the bar and faces the rest. They must be written in this
    // order, as the header declares the vertex element first.
    progress.beginPhase(0.0, 0.4, static_cast<std::size_t>(mesh.vertexCount()));
    writeVertexPositions(file, mesh, "", progress, vertexColors);
    const auto faces = static_cast<std::size_t>(mesh.faceCount());
    progress.beginPhase(0.4, 1.0, faces);
    writeRecordBlocks(file, faces, progress, [&](std::size_t i, std::string& text) {
        const FaceId f = faceAt(faces, i);
        appendFaceLine(text, mesh, f);
        if (faceColors) {
            text.pop_back();  // the line's end goes after the colour
            appendColorText(text, mesh.color(f), *faceColors);
            text += '\n';
        }
    });
    return finish(file, error, progress);
}

bool writeObj(const std::string& path, const Mesh& mesh, std::string* error, Progress& progress, ColorOutput colors) {
    OutputFile file;
    if (!start(file, path, error)) {
        return false;
    }
    file.text() += "# Created by Tessary.\n";
    progress.beginPhase(0.0, 0.4, static_cast<std::size_t>(mesh.vertexCount()));
    // OBJ has no face colours and no alpha: vertex colours are written as r g b after the position.
    writeVertexPositions(
        file, mesh, "v ", progress,
        colors == ColorOutput::Written && mesh.hasVertexColors() ? std::optional(ColorText::Fractions) : std::nullopt);
    const auto faces = static_cast<std::size_t>(mesh.faceCount());
    progress.beginPhase(0.4, 1.0, faces);
    writeRecordBlocks(file, faces, progress, [&](std::size_t i, std::string& text) {
        text += 'f';
        // The last argument is the number of the first vertex: OBJ counts from 1, so the first "v"
        // line is vertex 1.
        appendFaceIndices(text, mesh, faceAt(faces, i), 1);
        text += '\n';
    });
    return finish(file, error, progress);
}

bool writePointCloud(const std::string& path, const Mesh& mesh, std::string* error, Progress& progress) {
    OutputFile file;
    if (!start(file, path, error)) {
        return false;
    }
    // 4 bytes of count and two 12-byte corners. The bounds are taken as stored in the mesh, not
    // worked out here, so they must be current before the call.
    char header[28];
    char* p = header;
    putInt32(p, mesh.vertexCount());
    putFloats(p, mesh.boundsMin);
    putFloats(p, mesh.boundsMax);
    file.write(header, sizeof header);
    // Six floats, position then normal. A cloud of 10 vertices is therefore 28 + 240 = 268 bytes
    // long.
    constexpr std::size_t kRecord = 24;
    const auto vertices = static_cast<std::size_t>(mesh.vertexCount());
    progress.beginPhase(0.0, 1.0, vertices);
    writeFixedRecordBlocks(file, vertices, kRecord, progress, [&](std::size_t i, char* q) {
        const VertexId v = vertexAt(vertices, i);
        putFloats(q, mesh.position(v));
        putFloats(q, mesh.normal(v));
    });
    return finish(file, error, progress);
}

}  // namespace tessary
