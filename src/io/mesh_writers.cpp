/*
 * Serialises a half-edge mesh as OFF, STL, PLY, OBJ or a binary point cloud. Each writer opens an
 * OutputFile, begins one progress phase, walks the mesh's linked lists record by record and
 * commits last. The text writers append to the file's own buffer and let it flush between records,
 * while the binary ones pack fixed-size records into a local batch. OFF, PLY and OBJ build a
 * VertexNumbering first, because their face lines refer to vertices by number.
 */
#include "io/mesh_writers.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "io/number_text.h"
#include "io/output_file.h"
#include "io/vertex_numbering.h"

namespace tessary {

// putInt32 and putFloats copy the host's bytes unchanged, so the machine's byte order becomes the
// file's.
static_assert(std::endian::native == std::endian::little, "binary writers assume a little-endian host");

namespace {

// The last step of each writer. The reason is copied out because the OutputFile is local to the
// writer and gone once that returns; a null `error` just drops it.
bool finish(OutputFile& file, std::string* error) {
    if (file.commit()) {
        return true;
    }
    if (error != nullptr) {
        *error = file.error();
    }
    return false;
}

bool start(OutputFile& file, const std::string& path, std::string* error) {
    if (file.open(path)) {
        return true;
    }
    if (error != nullptr) {
        *error = file.error();
    }
    return false;
}

void appendVector(std::string& out, const Vector3& v) {
    appendGeneral6(out, v.x);
    out += ' ';
    appendGeneral6(out, v.y);
    out += ' ';
    appendGeneral6(out, v.z);
}

// "n i0 i1 ..." for every face, in the numbering of VertexNumbering.
void appendFaceLines(OutputFile& file, const Mesh& mesh, Progress& progress, std::uint64_t done) {
    // A reference to the file's own buffer, so flushTextIfLarge below acts on the text appended
    // here.
    std::string& out = file.text();
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        progress.advance(++done);
        int n = 0;
        const HalfEdge* h = f->halfEdge;
        // The corner count stands before the corners on the line, so the loop is walked twice:
        // once to count, once to write. Both walks test at the bottom because they start on the
        // very edge that ends them, and both need `next` to lead back to it.
        do {
            ++n;
            h = h->next;
        } while (h != f->halfEdge);
        appendInt(out, n);
        h = f->halfEdge;
        do {
            out += ' ';
            appendInt(out, VertexNumbering::numberOf(h->origin));
            h = h->next;
        } while (h != f->halfEdge);
        out += '\n';
        file.flushTextIfLarge();
    }
}

// Points at positions inside the mesh instead of copying them, so it is good only while those
// vertices stay in place.
struct Facet {
    const Vector3* corner[3];
};

// Follows `next` twice without looking whether the loop closes there. Callers must pass triangles:
// a quad would lose its fourth corner.
Facet facetOf(const Face* f) {
    const HalfEdge* h = f->halfEdge;
    return {{&h->origin->position, &h->next->origin->position, &h->next->next->origin->position}};
}

// Goes through float first so that ASCII STL carries the same values as the binary form: 16777217
// prints as 16777216.000000.
void appendFloatTriple(std::string& out, const Vector3& v) {
    float f[3];
    v.toFloats(f);
    appendFixed(out, f[0], 6);
    out += ' ';
    appendFixed(out, f[1], 6);
    out += ' ';
    appendFixed(out, f[2], 6);
}

// Moves the caller's cursor on by 12 bytes, so successive calls lay vectors end to end. memcpy is
// used because a char buffer promises no alignment for floats.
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

// The whole write is one phase counting vertices, then faces.
std::uint64_t recordsOf(const Mesh& mesh) {
    // Each count is widened before the addition, so the sum is made in 64 bits.
    return static_cast<std::uint64_t>(mesh.vertexCount()) + static_cast<std::uint64_t>(mesh.faceCount());
}

}  // namespace

bool writeOffMesh(const std::string& path, Mesh& mesh, bool withNormals, std::string* error, Progress& progress) {
    OutputFile file;
    if (!start(file, path, error)) {
        return false;
    }
    progress.beginPhase(0.0, 1.0, recordsOf(mesh));
    std::uint64_t done = 0;
    // Must come before appendFaceLines, which gets its numbers through the static numberOf and
    // never sees this object.
    VertexNumbering numbering(mesh);
    std::string& out = file.text();
    out += withNormals ? "NOFF\n" : "OFF\n";
    appendInt(out, numbering.count());
    out += ' ';
    appendInt(out, mesh.faceCount());
    out += ' ';
    appendInt(out, mesh.edgeCount());
    out += '\n';
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        progress.advance(++done);
        appendVector(out, v->position);
        if (withNormals) {
            out += ' ';
            appendVector(out, v->normal);
        }
        out += '\n';
        file.flushTextIfLarge();
    }
    // `done` equals the number of vertices written by now, so the faces carry the same count on. A
    // cube reports 1 to 8 for its vertices and 9 to 14 for its faces, ending at the total from
    // recordsOf.
    appendFaceLines(file, mesh, progress, done);
    return finish(file, error);
}

bool writeStlBinary(const std::string& path, const Mesh& mesh, std::string* error, Progress& progress) {
    OutputFile file;
    if (!start(file, path, error)) {
        return false;
    }
    progress.beginPhase(0.0, 1.0, static_cast<std::uint64_t>(mesh.faceCount()));
    std::uint64_t done = 0;
    // 80 bytes of title followed by the 4-byte face count.
    char header[84];
    static const char kTitle[] = "Binary STL file created by Tessary.";
    static_assert(sizeof kTitle == 36, "35 characters and the terminating zero");
    std::memcpy(header, kTitle, sizeof kTitle);
    // The title fills 36 bytes with its terminating zero; 44 spaces pad it to 80.
    std::memset(header + sizeof kTitle, ' ', 80 - sizeof kTitle);
    char* p = header + 80;
    putInt32(p, mesh.faceCount());
    file.write(header, sizeof header);

    // Twelve floats, the normal and three corners, take 48 bytes, and the attribute count takes 2.
    constexpr std::size_t kRecord = 50;
    constexpr std::size_t kBatch = 8192;
    std::string batch;
    // The batch is emptied as soon as it holds 8192 records, exactly 409,600 bytes, so it never
    // outgrows this reservation.
    batch.reserve(kRecord * kBatch);
    char record[kRecord];
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        progress.advance(++done);
        const Facet t = facetOf(f);
        char* q = record;
        putFloats(q, f->normal);
        for (const Vector3* c : t.corner) {
            putFloats(q, *c);
        }
        // Four putFloats calls have moved `q` to offset 48, leaving the record's last two bytes.
        q[0] = q[1] = 0;  // attribute byte count
        batch.append(record, kRecord);
        if (batch.size() >= kRecord * kBatch) {
            file.write(batch.data(), batch.size());
            batch.clear();
        }
    }
    // Writes what the loop left over: with 10,000 faces, 8192 went out above and 1808 go here.
    file.write(batch.data(), batch.size());
    return finish(file, error);
}

bool writeStlAscii(const std::string& path, const Mesh& mesh, const std::string& solidName, std::string* error,
                   Progress& progress) {
    OutputFile file;
    if (!start(file, path, error)) {
        return false;
    }
    progress.beginPhase(0.0, 1.0, static_cast<std::uint64_t>(mesh.faceCount()));
    std::uint64_t done = 0;
    std::string& out = file.text();
    out += "solid " + solidName + " - Created by Tessary\n";
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        progress.advance(++done);
        // Takes the same corners in the same order as writeStlBinary, so both forms describe the
        // same facets.
        const Facet t = facetOf(f);
        out += "  facet normal ";
        appendFloatTriple(out, f->normal);
        out += "\n    outer loop\n";
        for (const Vector3* c : t.corner) {
            out += "      vertex ";
            appendFloatTriple(out, *c);
            out += '\n';
        }
        out += "    endloop\n  endfacet\n";
        file.flushTextIfLarge();
    }
    out += "endsolid " + solidName + "\n";
    return finish(file, error);
}

bool writePly(const std::string& path, Mesh& mesh, std::string* error, Progress& progress) {
    OutputFile file;
    if (!start(file, path, error)) {
        return false;
    }
    progress.beginPhase(0.0, 1.0, recordsOf(mesh));
    std::uint64_t done = 0;
    VertexNumbering numbering(mesh);
    std::string& out = file.text();
    // The header fixes the layout of all that follows: three numbers per vertex, then per face a
    // count and that many indices. That is the line appendFaceLines writes, with indices from 0.
    out += "ply\nformat ascii 1.0\ncomment Created by Tessary.\nelement vertex ";
    appendInt(out, numbering.count());
    out += "\nproperty double x\nproperty double y\nproperty double z\nelement face ";
    appendInt(out, mesh.faceCount());
    out += "\nproperty list uchar int vertex_index\nend_header\n";
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        progress.advance(++done);
        appendVector(out, v->position);
        out += '\n';
        file.flushTextIfLarge();
    }
    appendFaceLines(file, mesh, progress, done);
    return finish(file, error);
}

bool writeObj(const std::string& path, Mesh& mesh, std::string* error, Progress& progress) {
    OutputFile file;
    if (!start(file, path, error)) {
        return false;
    }
    progress.beginPhase(0.0, 1.0, recordsOf(mesh));
    std::uint64_t done = 0;
    VertexNumbering numbering(mesh);
    std::string& out = file.text();
    out += "# Created by Tessary.\n";
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        progress.advance(++done);
        out += "v ";
        appendVector(out, v->position);
        out += '\n';
        file.flushTextIfLarge();
    }
    // OBJ counts vertices from 1.
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        progress.advance(++done);
        // An f line carries no corner count, so one walk round the face is enough and
        // appendFaceLines does not fit.
        out += 'f';
        const HalfEdge* h = f->halfEdge;
        do {
            out += ' ';
            appendInt(out, VertexNumbering::numberOf(h->origin) + 1);
            h = h->next;
        } while (h != f->halfEdge);
        out += '\n';
        file.flushTextIfLarge();
    }
    return finish(file, error);
}

bool writePointCloud(const std::string& path, const Mesh& mesh, std::string* error, Progress& progress) {
    OutputFile file;
    if (!start(file, path, error)) {
        return false;
    }
    progress.beginPhase(0.0, 1.0, static_cast<std::uint64_t>(mesh.vertexCount()));
    std::uint64_t done = 0;
    // 4 bytes of vertex count, then 12 for each corner of the bounds. The bounds are taken as the
    // mesh stores them, not recomputed from the vertices.
    char header[28];
    char* p = header;
    putInt32(p, mesh.vertexCount());
    putFloats(p, mesh.boundsMin);
    putFloats(p, mesh.boundsMax);
    file.write(header, sizeof header);
    constexpr std::size_t kRecord = 24;
    std::string batch;
    char record[kRecord];
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        progress.advance(++done);
        char* q = record;
        putFloats(q, v->position);
        putFloats(q, v->normal);
        batch.append(record, kRecord);
        // The size is tested after each append, so a batch can pass 1 MiB by less than one record:
        // 43,691 records make 1,048,584 bytes.
        if (batch.size() >= (1u << 20)) {
            file.write(batch.data(), batch.size());
            batch.clear();
        }
    }
    file.write(batch.data(), batch.size());
    return finish(file, error);
}

}  // namespace tessary
