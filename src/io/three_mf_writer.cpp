/*
 * Builds the 3MF model as XML text, hands it to a ZipPackage in pieces, then sends the finished
 * archive through an OutputFile. writeThreeMf wraps writePackage, which adds the colour group,
 * vertices, triangles and build in that order. Vertices and faces are numbered backwards from the
 * mesh's own indices, and colours, positions and triangle references must all follow that rule or
 * they stop matching. No byte goes to the file until the whole model is deflated, and commit()
 * comes last.
 */
#include "io/three_mf_writer.h"

#include <charconv>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "io/number_text.h"
#include "io/output_file.h"
#include "io/three_mf_package.h"
#include "io/zip_package.h"

namespace tessary {

namespace {

// Text is deflated in pieces about this large.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// Returns false so that a failing step can end in one `return fail(...)`; a null `error` drops the
// message.
bool fail(std::string* error, const std::string& message) {
    if (error != nullptr) {
        *error = message;
    }
    return false;
}

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence, and 0 marks a byte that cannot start
        // one. 0xC3 shifted right by 5 is 0x6, so two bytes are expected; 0xA9 in that place
        // matches no pattern.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the text fails here, before the loop below would read
        // past it.
        if (n == 0 || i + n > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) {
                return false;
            }
        }
        i += n;
    }
    return true;
}

// The text as an XML attribute value. A name that is not UTF-8 (a file name in another
// encoding) keeps its ASCII letters only, or the package would not parse.
void appendEscaped(std::string& out, std::string_view text) {
    const bool utf8 = isUtf8(text);
    for (const char c : text) {
        // Replaced byte by byte, since in an unknown encoding there is no telling where a
        // character ends.
        if (!utf8 && static_cast<unsigned char>(c) >= 0x80) {
            out += '?';
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // XML 1.0 has no place for most control characters, even escaped.
                out += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? ' ' : c;
        }
    }
}

// The shortest text that reads back as `f`, never in the user's locale.
void appendFloat(std::string& out, float f) {
    char text[32];
    // to_chars writes no terminating null, so the end pointer gives the length. The shortest form
    // of a float stays well under 32 characters.
    const auto end = std::to_chars(text, text + sizeof text, f).ptr;
    out.append(text, end);
}

void appendHexByte(std::string& out, std::uint8_t b) {
    constexpr const char* kDigits = "0123456789ABCDEF";
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
}

// A colour group of one colour per vertex (or, for a mesh with face colours only, per face),
// in the numbering of the vertices (faces) below.
void appendColorGroup(std::string& out, const std::vector<Rgba>& colors) {
    out += "  <m:colorgroup id=\"2\">\n";
    // Runs from the last colour to the first: with 4 vertices, vertex 3 has entry 0 and vertex 0
    // has entry 3, the same numbers that number() gives in writePackage.
    for (std::size_t i = colors.size(); i-- > 0;) {
        const Rgba& c = colors[i];
        out += "   <m:color color=\"#";
        appendHexByte(out, c.r);
        appendHexByte(out, c.g);
        appendHexByte(out, c.b);
        appendHexByte(out, c.a);
        out += "\"/>\n";
    }
    out += "  </m:colorgroup>\n";
}

bool writePackage(const std::string& path, const Mesh& mesh, const std::string& objectName, std::string* error,
                  Progress& progress, ColorOutput colorOutput) {
    OutputFile file;
    if (!file.open(path)) {
        return fail(error, file.error());
    }
    const auto vertexCount = static_cast<std::size_t>(mesh.vertexCount());
    const auto faceCount = static_cast<std::size_t>(mesh.faceCount());
    ZipPackage package;
    beginThreeMfPackage(package);
    package.begin("3D/3dmodel.model");

    const bool written = colorOutput == ColorOutput::Written;
    // Vertex colours win when the mesh has both kinds. At most one of the two flags is true, so
    // the group holds one kind of colour and the triangles refer to it in one way.
    const bool byVertex = written && mesh.hasVertexColors();
    const bool byFace = written && !byVertex && mesh.hasFaceColors();
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<model unit=\"millimeter\" xml:lang=\"en-US\" "
        "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\"";
    if (byVertex || byFace) {
        text += " xmlns:m=\"http://schemas.microsoft.com/3dmanufacturing/material/2015/02\">\n <resources>\n";
        appendColorGroup(text, byVertex ? mesh.vertexColors() : mesh.faceColors());
        text += "  <object id=\"1\" type=\"model\" pid=\"2\" pindex=\"0\" name=\"";
    } else {
        text += ">\n <resources>\n  <object id=\"1\" type=\"model\" name=\"";
    }
    appendEscaped(text, objectName);
    text += "\">\n   <mesh>\n    <vertices>\n";
    const auto flushIfLarge = [&] {
        // Tested after a whole vertex or face, so a piece can run a little past kPieceBytes.
        if (text.size() >= kPieceBytes) {
            package.add(text);
            text.clear();
        }
    };
    progress.beginPhase(0.0, 0.9, vertexCount + faceCount);
    // Numbered as the other writers number them: newest first.
    for (std::size_t i = 0; i < vertexCount; ++i) {
        progress.advance(i);
        float p[3];
        mesh.position(VertexId(static_cast<std::uint32_t>(vertexCount - 1 - i))).toFloats(p);
        text += "     <vertex x=\"";
        appendFloat(text, p[0]);
        text += "\" y=\"";
        appendFloat(text, p[1]);
        text += "\" z=\"";
        appendFloat(text, p[2]);
        text += "\"/>\n";
        flushIfLarge();
    }
    text += "    </vertices>\n    <triangles>\n";
    const auto number = [&](HalfEdgeId h) {
        return static_cast<long long>(vertexCount) - 1 - static_cast<long long>(mesh.origin(h).index());
    };
    for (std::size_t i = 0; i < faceCount; ++i) {
        // Faces carry on the count where the vertices stopped, since the phase was sized for both.
        progress.advance(vertexCount + i);
        const HalfEdgeId first = mesh.halfEdge(FaceId(static_cast<std::uint32_t>(faceCount - 1 - i)));
        // `first` stays the centre of the fan while h moves round until the corner after it is
        // `first` again. A quad a, b, c, d gives a b c, then a c d; n corners give n - 2
        // triangles.
        for (HalfEdgeId h = mesh.next(first); mesh.next(h) != first; h = mesh.next(h)) {
            text += "     <triangle v1=\"";
            appendInt(text, number(first));
            text += "\" v2=\"";
            appendInt(text, number(h));
            text += "\" v3=\"";
            appendInt(text, number(mesh.next(h)));
            // A vertex and its colour share one number, so p1 to p3 repeat v1 to v3.
            if (byVertex) {
                text += "\" pid=\"2\" p1=\"";
                appendInt(text, number(first));
                text += "\" p2=\"";
                appendInt(text, number(h));
                text += "\" p3=\"";
                appendInt(text, number(mesh.next(h)));
            } else if (byFace) {
                // The group runs backwards through the faces as this loop does, so face i has
                // colour i. Each triangle of the fan repeats it, and p1 alone colours the whole
                // triangle.
                text += "\" pid=\"2\" p1=\"";
                appendInt(text, static_cast<long long>(i));
            }
            text += "\"/>\n";
        }
        flushIfLarge();
    }
    text +=
        "    </triangles>\n   </mesh>\n  </object>\n </resources>\n <build>\n  <item objectid=\"1\"/>\n </build>\n"
        "</model>\n";
    package.add(text);
    progress.endPhase();
    progress.beginPhase(0.9, 1.0, 1);
    // finish() refuses an oversized archive before its first write, and returning here skips
    // commit().
    if (!package.finish([&](std::string_view bytes) { file.write(bytes); })) {
        return fail(error, package.error());
    }
    progress.endPhase();
    // A cancel has to be noticed before commit(), while the old file can still be kept.
    progress.checkCancel();
    if (!file.commit()) {
        return fail(error, file.error());
    }
    return true;
}

}  // namespace

bool writeThreeMf(const std::string& path, const Mesh& mesh, const std::string& objectName, std::string* error,
                  Progress& progress, ColorOutput colors) {
    try {
        return writePackage(path, mesh, objectName, error, progress, colors);
    } catch (const std::bad_alloc&) {
        // ZipPackage throws bad_alloc for zlib failures too, so those also end here; other
        // exceptions go on to the caller.
        return fail(error, "not enough memory to make the 3MF package");
    }
}

}  // namespace tessary
