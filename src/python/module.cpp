// `import tessary`: the document's commands for scripts. Each method is the very command the
// window's menus and tessary-cli run, with the same refusals and the same saved bytes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "document/disabled_reason.h"
#include "document/history_settings.h"
#include "document/mesh_info.h"
#include "help/program_version.h"
#include "mesh/mesh_validation.h"
#include "python/color_arrays.h"
#include "python/mesh_arrays.h"
#include "python/script_document.h"
#include "python/script_errors.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace tessary::python {

namespace {

// Scripts see these codes, so an existing one should keep its spelling. The switch has no default,
// which lets a compiler warn when a new Refusal has no code here.
const char* refusalCode(Refusal r) {
    switch (r) {
        case Refusal::None:
            return "";
        case Refusal::NoMesh:
            return "no_mesh";
        case Refusal::NoFaces:
            return "no_faces";
        case Refusal::NotRegular:
            return "not_regular";
        case Refusal::NotClosed:
            return "not_closed";
        case Refusal::NotTriangles:
            return "not_triangles";
        case Refusal::AlreadyTriangles:
            return "already_triangles";
        case Refusal::TargetOutOfRange:
            return "target_out_of_range";
        case Refusal::NothingToUndo:
            return "nothing_to_undo";
        case Refusal::NothingToRedo:
            return "nothing_to_redo";
        case Refusal::CoordinateOutOfRange:
            return "coordinate_out_of_range";
        case Refusal::NoHoles:
            return "no_holes";
        case Refusal::ValueOutOfRange:
            return "value_out_of_range";
        case Refusal::NoFaceWouldRemain:
            return "no_face_would_remain";
    }
    return "";
}

// What a command came to, gathered while the document is held and raised after.
struct Outcome {
    // Set by the check before the run, or read back from the document when the run returned false.
    // Whenever it is not None, `ran` is false.
    Refusal refusal = Refusal::None;
    std::string reason;  // the window's words for `refusal`, or why the command did not run
    bool ran = false;
    std::string message;  // what a command that ran could not do in full
};

// The undo refusal takes its words from the document itself, so this has to be called while the
// document is still held.
std::string windowReason(const CTessaryDoc& doc, Refusal r, MeshNeeds needs) {
    return r == Refusal::NothingToUndo ? undoDisabledReason(doc) : disabledReason(r, needs);
}

// Checks, runs, and raises: Refused for a refusal, before or after the run; a warning for a
// command that ran only in part.
template <typename Check, typename Run>
void command(ScriptDocument& d, const py::object& progress, MeshNeeds needs, Check check, Run run) {
    // The lambda works on the document and gathers only plain C++ values; everything that raises
    // or touches Python waits until d.run has returned. Code added inside it should keep to that,
    // because the command runs without the interpreter lock.
    const Outcome o = d.run(progress, [&](CTessaryDoc& doc, Progress& reporter) {
        Outcome out;
        out.refusal = check(doc);
        if (out.refusal == Refusal::None) {
            out.ran = run(doc, reporter);
            // Some refusals show only during the run. The document may also report None here, and
            // then the command ends in the "not_run" case below.
            if (!out.ran) {
                out.refusal = doc.lastCommandRefusal();
            }
            // Read whether or not the run succeeded: after a success it says what was left undone,
            // after a failure it says why nothing ran.
            out.message = doc.lastCommandMessage();
        }
        if (out.refusal != Refusal::None) {
            out.reason = windowReason(doc, out.refusal, needs);
        }
        return out;
    });
    // Tested before `ran`, because a refused command has not run either and would otherwise be
    // reported as "not_run" without its own code.
    if (o.refusal != Refusal::None) {
        raiseRefused(o.reason, refusalCode(o.refusal));
    }
    if (!o.ran) {
        // Known only once the result is: a mesh too large for the memory left, say.
        raiseRefused(o.message.empty() ? "the command did not run" : o.message, "not_run");
    }
    if (!o.message.empty()) {
        // The category is looked up on the module by name at the moment it is needed, so the
        // module has to keep an attribute of exactly this name.
        const py::object warning = py::module_::import("tessary").attr("IncompleteWarning");
        // A nonzero result means the script's warning filter turned the warning into an exception,
        // which is already pending and only has to be passed on. The command has finished by then,
        // so its change to the document stays. Stack level 1 points the warning at the script line
        // that made the call.
        if (PyErr_WarnEx(warning.ptr(), o.message.c_str(), 1) != 0) {
            throw py::error_already_set();
        }
    }
}

// Writes a file through one of the document's writers.
template <typename Check, typename Write>
void write(ScriptDocument& d, const py::object& progress, const std::string& path, Check check, Write writeFile) {
    // Unlike a command, a write has no partial result: it is refused, it fails with an error text,
    // or it succeeds.
    struct Written {
        Refusal refusal = Refusal::None;
        bool ok = false;
        std::string error;
    };
    // Same division as in command(): the check and the write happen in one run on the document,
    // and the exceptions are raised after it. The error text is copied out as a string, so it
    // outlives the hold on the document.
    const Written w = d.run(progress, [&](CTessaryDoc& doc, Progress& reporter) {
        Written out;
        out.refusal = check(doc);
        if (out.refusal == Refusal::None) {
            out.ok = writeFile(doc, reporter);
            out.error = doc.lastError();
        }
        return out;
    });
    // A refusal means the writer was never called, so it raises Refused; a write that was tried
    // and failed raises the write error with its path.
    if (w.refusal != Refusal::None) {
        raiseRefused(disabledReason(w.refusal, {false, true}), refusalCode(w.refusal));
    }
    if (!w.ok) {
        raiseWriteError(path, w.error);
    }
}

// Returns the text after the last dot in lower case, without the dot: "a/Scan.STL" gives "stl". A
// name without a dot, or one ending in a dot, gives an empty string.
std::string lowerExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: in "scans.v2/mesh" the dot is at 5 and the
    // slash at 8, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) {
        // Only A to Z are changed, without asking the locale, so the result is the same on every
        // machine and other bytes of the name stay as they are.
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return ext;
}

// Picks the refusal check and the writer by extension and leaves the rest to write(). `ascii`
// matters only to STL and `colors` only to PLY and OBJ; the binding refuses other combinations
// before calling this.
void exportByExtension(ScriptDocument& d, const std::string& path, bool ascii, bool colors,
                       const py::object& progress) {
    const std::string ext = lowerExtension(path);
    // Shared by the formats that ask only the general export check; STL and OFF each have a check
    // of their own.
    const auto anyMesh = [](CTessaryDoc& doc) { return doc.meshExportRefusal(); };
    if (ext == "stl") {
        write(
            d, progress, path, [](CTessaryDoc& doc) { return doc.stlExportRefusal(); },
            [&](CTessaryDoc& doc, Progress& p) {
                return ascii ? doc.exportStlAscii(path, p) : doc.exportStlBinary(path, p);
            });
    } else if (ext == "ply") {
        // The module writes what the command line writes: the shape alone unless colours are asked for.
        write(d, progress, path, anyMesh, [&](CTessaryDoc& doc, Progress& p) {
            // Set on each PLY or OBJ export, also when false, so that an earlier export with
            // colours does not decide this one. It happens in the same run as the write, so no
            // other call comes between the two.
            doc.setExportsColors(colors);
            return doc.exportPly(path, p);
        });
    } else if (ext == "obj") {
        write(d, progress, path, anyMesh, [&](CTessaryDoc& doc, Progress& p) {
            doc.setExportsColors(colors);
            return doc.exportObj(path, p);
        });
    } else if (ext == "pts") {
        write(d, progress, path, anyMesh, [&](CTessaryDoc& doc, Progress& p) { return doc.exportPoints(path, p); });
    } else if (ext == "off") {
        // Goes through writeOffFile and not save, because an export must leave the document's own
        // file as it is.
        write(
            d, progress, path, [](CTessaryDoc& doc) { return doc.saveRefusal(); },
            [&](CTessaryDoc& doc, Progress& p) { return doc.writeOffFile(path, p); });
    } else {
        // Also reached when the path has no extension. Nothing has been run on the document at
        // this point.
        throw py::value_error("cannot tell the format of '" + path +
                              "': export writes .stl, .ply, .obj, .pts (point cloud) or .off");
    }
}

// Turns a script's name into a scheme, or raises ValueError listing the names. Callers do this
// before they start a command, so a misspelt name never reaches the document.
SubdivisionScheme schemeNamed(const std::string& name) {
    const auto scheme = schemeFromName(name);
    if (!scheme) {
        throw py::value_error("unknown subdivision scheme '" + name +
                              "' (4-split, 9-split, pn-split, loop, butterfly, catmull-clark, doo-sabin, quad-split)");
    }
    return *scheme;
}

// Only the number of values counts, so shapes (3,), (1, 3) and (3, 1) are all accepted. The
// conversion yields contiguous doubles, which is why plain indexing works.
Vector3 vectorOf(const py::handle& values, const char* what) {
    const auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(values);
    // A failed conversion gives an empty array with Python's error cleared, so this message is the
    // one the script sees.
    if (!a || a.size() != 3) {
        throw py::value_error(std::string(what) + " must hold three numbers");
    }
    return {a.data()[0], a.data()[1], a.data()[2]};
}

py::tuple pointTuple(const Vector3& p) {
    return py::make_tuple(p.x, p.y, p.z);
}

// The document is new and owned here until it is returned, so a failed read or an exception from
// the progress callable simply drops it and the script never gets a half-read one.
std::unique_ptr<ScriptDocument> openFile(const std::filesystem::path& file, const py::object& progress) {
    const std::string path = file.string();
    auto d = std::make_unique<ScriptDocument>();
    struct Opened {
        bool ok = false;
        bool cancelled = false;
        std::string error;
    };
    const Opened o = d->run(progress, [&](CTessaryDoc& doc, Progress& reporter) {
        Opened out;
        out.ok = doc.open(path, reporter);
        out.error = doc.lastReadError();
        if (!out.ok && out.error.empty()) {
            // The file could not be opened at all: the framework's message says why, after
            // the words ReadError puts first itself.
            out.error = doc.lastError();
            const std::string said = "Cannot open " + path + ": ";
            // Strips the words only when the message starts with them: "Cannot open a.stl: no such
            // file" becomes "no such file". Any other wording is kept whole.
            if (out.error.rfind(said, 0) == 0) {
                out.error.erase(0, said.size());
            }
        }
        return out;
    });
    if (!o.ok) {
        raiseReadError(path, o.error);
    }
    return d;
}

std::unique_ptr<ScriptDocument> fromArrays(const py::handle& vertices, const py::handle& faces,
                                           const py::handle& vertexColors, const py::handle& faceColors,
                                           const std::string& name, const py::object& progress) {
    // Arrays are read and checked before the run starts, since they are Python objects and need
    // the interpreter lock. After this only plain vectors are used.
    PlainMesh plain = fromNumpy(vertices, faces);
    // The row counts come from the geometry just read: 12 coordinates are 12 / 3 = 4 vertices, so
    // vertex_colors must have 4 rows, and face_colors one row per entry of `counts`.
    PlainColors colors{colorsFromNumpy(vertexColors, plain.xyz.size() / 3, "vertex_colors", "vertex"),
                       colorsFromNumpy(faceColors, plain.counts.size(), "face_colors", "face")};
    auto d = std::make_unique<ScriptDocument>();
    struct Built {
        bool ok = false;
        std::string error;
    };
    const Built b = d->run(progress, [&](CTessaryDoc& doc, Progress& reporter) {
        Built out;
        // The colours are moved out of the captured struct, so this lambda can do its work only
        // once; the geometry is passed without a move.
        out.ok = doc.buildFromArrays(plain.xyz, plain.counts, plain.indices, std::move(colors.vertex),
                                     std::move(colors.face), name, reporter);
        out.error = doc.lastReadError();
        return out;
    });
    if (!b.ok) {
        // The path is empty because the data came from arrays and there is no file to name.
        raiseReadError("", b.error);
    }
    return d;
}

// Collects all figures in a single hold, so that they describe the same state of the mesh, and
// builds the dict from the copies afterwards.
py::dict info(ScriptDocument& d) {
    struct Figures {
        int vertices, faces, edges;
        Vector3 lo, hi, centroid;
        std::string kind, colors;
        bool closed, regular, hasMesh;
        MeshStats stats;
    };
    const Figures f = d.locked([](CTessaryDoc& doc) {
        const Mesh& mesh = doc.mesh();
        // The --stats figures, from the polygons as read where the mesh is not regular.
        const MeshStats stats = computeMeshStats(mesh, edgeSourceOf(doc));
        // The values are matched to the members of Figures by position. Swapping two of the same
        // type, such as `lo` and `hi`, would still compile and give wrong figures, so both lists
        // have to change together.
        return Figures{mesh.vertexCount(),
                       mesh.faceCount(),
                       mesh.edgeCount(),
                       mesh.boundsMin,
                       mesh.boundsMax,
                       mesh.centroid(),
                       meshKindName(doc.m_model.meshKind),
                       meshColorsName(mesh),
                       doc.m_bClosed,
                       doc.m_bRegular,
                       doc.m_bHasMesh,
                       stats};
    });
    py::dict out;
    out["vertices"] = f.vertices;
    out["faces"] = f.faces;
    out["edges"] = f.edges;
    out["kind"] = f.kind;
    out["colors"] = f.colors;
    out["closed"] = f.closed;
    out["regular"] = f.regular;
    out["bbox"] = py::make_tuple(pointTuple(f.lo), pointTuple(f.hi));
    // The middle of the bounding box: corners (0, 0, 0) and (2, 4, 6) give (1, 2, 3). The centroid
    // below comes from the mesh and generally differs.
    out["center"] = pointTuple((f.lo + f.hi) * 0.5);
    out["centroid"] = pointTuple(f.centroid);
    const MeshStats& s = f.stats;
    out["components"] = s.components;
    out["unreferenced_vertices"] = s.unreferencedVertices;
    out["boundary_edges"] = s.boundaryEdges;
    out["boundary_loops"] = s.boundaryLoops;
    out["non_manifold_edges"] = s.nonManifoldEdges;
    out["misoriented_edges"] = s.misorientedEdges;
    out["non_manifold_vertices"] = s.nonManifoldVertices;
    // Genus and volume are optional, and a missing one becomes None instead of a number that could
    // be taken for a result. Both branches are wrapped in py::object because the conditional needs
    // one common type.
    out["genus"] = s.genus ? py::object(py::int_(*s.genus)) : py::object(py::none());
    out["area"] = s.area;
    out["volume"] = s.volume ? py::object(py::float_(*s.volume)) : py::object(py::none());
    return out;
}

// The lines tessary-cli --info prints.
std::string infoText(ScriptDocument& d) {
    // The whole text is put together as a C++ string inside the hold; it becomes a Python string
    // only on return.
    return d.locked([](CTessaryDoc& doc) {
        const MeshInfoText t = meshInfoText(doc);
        return "Vertices: " + t.vertices + "\nFaces: " + t.faces + "\nEdges: " + t.edges +
               "\nMin Corner: " + t.minCorner + "\nMax Corner: " + t.maxCorner + "\nCenter: " + t.center +
               "\nCentroid: " + t.centroid + "\nKind: " + t.kind + "\nClosed: " + t.closed + "\nRegular: " + t.regular +
               "\n";
    });
}

// Begins with a blank line so that it reads as a paragraph of its own after each command's text.
const char* const kProgressDoc =
    "\n\nprogress: a callable taking the fraction done (0..1), called on this thread at the\n"
    "command's check points. The command runs without the interpreter lock. Ctrl+C, or an\n"
    "exception the callable raises, stops it at the next check point with the document as it\n"
    "was, and is raised here.";

// Returns a temporary string. The c_str() calls in the bindings stay valid because a temporary
// lives until the end of the full expression, which here is the whole chain of definitions;
// storing the pointer for later use would leave it dangling.
std::string withProgress(const char* text) {
    return std::string(text) + kProgressDoc;
}

}  // namespace

}  // namespace tessary::python

using namespace tessary;
using namespace tessary::python;

PYBIND11_MODULE(tessary, m) {
    m.doc() =
        "Tessary's mesh commands for scripts: open a mesh (OFF, STL, PLY, OBJ), run the commands\n"
        "the window and tessary-cli run, save or export. Saved files are the same bytes as\n"
        "tessary-cli writes for the same steps.\n\n"
        "    doc = tessary.open('scan.stl')\n"
        "    doc.subdivide('loop'); doc.decimate(5000)\n"
        "    doc.save('out.off')\n\n"
        "Commands: subdivide, decimate, perturb, seed, normalize, transform, tessellate, undo,\n"
        "redo, save, export, info, arrays, colors; tessary.from_arrays builds a document from numpy\n"
        "arrays. A command that cannot run raises Refused; a file that makes no mesh ReadError;\n"
        "a failed write WriteError. Separate documents may run in separate threads at once.";
    m.attr("__version__") = programVersion();
    defineErrors(m);
    py::list schemes;
    // The cast relies on the schemes being numbered from 0 to kSubdivisionSchemeCount - 1 without
    // gaps.
    for (int s = 0; s < kSubdivisionSchemeCount; ++s) {
        schemes.append(std::string(schemeName(static_cast<SubdivisionScheme>(s))));
    }
    m.attr("SCHEMES") = schemes;

    // No constructor is bound, so calling Document() from a script raises TypeError and documents
    // come from the two factory functions. Those return std::unique_ptr, which matches the holder
    // class_ uses by default.
    py::class_<ScriptDocument>(m, "Document",
                               "One mesh and its undo history, as the window holds it. Made by tessary.open or\n"
                               "tessary.from_arrays.")
        .def(
            "subdivide",
            [](ScriptDocument& d, const std::string& name, const py::object& progress) {
                // Resolved first, because the check, the run and the wording of a refusal all
                // depend on the scheme.
                const SubdivisionScheme scheme = schemeNamed(name);
                command(
                    d, progress, subdivisionNeeds(scheme),
                    [&](CTessaryDoc& doc) { return doc.subdivideRefusal(scheme); },
                    [&](CTessaryDoc& doc, Progress& p) { return doc.subdivide(scheme, p); });
            },
            "scheme"_a, py::kw_only(), "progress"_a = py::none(),
            withProgress("One refinement step by `scheme`, one of tessary.SCHEMES ('loop', 'catmull-clark', ...).")
                .c_str())
        .def(
            "decimate",
            [](ScriptDocument& d, long long target, const py::object& progress) {
                command(
                    d, progress, {false, true},
                    [&](CTessaryDoc& doc) {
                        // The mesh is judged before the target, so a mesh that cannot be decimated
                        // at all is reported as such whatever number was given. A target above
                        // INT32_MAX, such as 3000000000, is refused before it reaches the cast.
                        Refusal r = doc.decimateRefusal();
                        if (r == Refusal::None &&
                            (target > INT32_MAX || !doc.decimateTargetInRange(static_cast<int>(target)))) {
                            r = Refusal::TargetOutOfRange;
                        }
                        return r;
                    },
                    [&](CTessaryDoc& doc, Progress& p) { return doc.decimate(static_cast<int>(target), p); });
            },
            "target"_a, py::kw_only(), "progress"_a = py::none(),
            withProgress("Collapses edges of a regular triangle mesh down to `target` faces (3 < target < faces).\n"
                         "Warns with IncompleteWarning when it stops above the target.")
                .c_str())
        .def(
            "seed",
            [](ScriptDocument& d, std::uint32_t seed) {
                // Seeding cannot be refused and takes no progress, so it needs only a hold on the
                // document and not command(). The returned true is a placeholder that nothing
                // reads.
                d.locked([&](CTessaryDoc& doc) {
                    doc.seedRandom(seed);
                    return true;
                });
            },
            "seed"_a, "Reseeds the random numbers of perturb, for repeatable runs (tessary-cli --seed).")
        .def(
            "perturb",
            [](ScriptDocument& d, double limit, const std::optional<std::uint32_t>& seed, const py::object& progress) {
                command(
                    d, progress, {}, [](CTessaryDoc& doc) { return doc.vertexToolRefusal(); },
                    [&](CTessaryDoc& doc, Progress& p) {
                        // Reseeds only after the check has passed, so a refused perturb leaves the
                        // random sequence untouched. Without a seed the sequence goes on from
                        // where it stands.
                        if (seed) {
                            doc.seedRandom(*seed);
                        }
                        return doc.perturb(limit, p);
                    });
            },
            "limit"_a, "seed"_a = py::none(), py::kw_only(), "progress"_a = py::none(),
            withProgress("Moves every vertex by a random amount up to `limit`; `seed` first reseeds as seed() does.")
                .c_str())
        .def(
            "normalize",
            [](ScriptDocument& d, const py::object& progress) {
                command(
                    d, progress, {}, [](CTessaryDoc& doc) { return doc.vertexToolRefusal(); },
                    [](CTessaryDoc& doc, Progress& p) { return doc.normalize(p); });
            },
            py::kw_only(), "progress"_a = py::none(),
            withProgress("Projects every vertex onto the unit sphere.").c_str())
        .def(
            "transform",
            [](ScriptDocument& d, const py::handle& matrix, const py::handle& translation, const py::object& progress) {
                // Converted before the command starts, so a bad matrix raises ValueError with the
                // document untouched. The row-major conversion makes a transposed or column-major
                // numpy array read by its logical rows, not by its memory order.
                const auto m3 = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(matrix);
                if (!m3 || m3.size() != 9 || (m3.ndim() != 2 && m3.ndim() != 1)) {
                    throw py::value_error("the matrix must be 3x3 (or nine numbers, row by row)");
                }
                const double* a = m3.data();
                // Nine values split row by row: a[3], a[4], a[5] form the second row, whose dot
                // product with p, plus t.y, gives the new y.
                const Vector3 rows[3] = {{a[0], a[1], a[2]}, {a[3], a[4], a[5]}, {a[6], a[7], a[8]}};
                // None means no shift. A translation that is given must hold three numbers, or
                // vectorOf raises before anything runs.
                const Vector3 t = translation.is_none() ? Vector3{0, 0, 0} : vectorOf(translation, "the translation");
                command(
                    d, progress, {}, [](CTessaryDoc& doc) { return doc.vertexToolRefusal(); },
                    [&](CTessaryDoc& doc, Progress& p) { return doc.transform(rows[0], rows[1], rows[2], t, p); });
            },
            "matrix"_a, "translation"_a = py::none(), py::kw_only(), "progress"_a = py::none(),
            withProgress("Maps every vertex p to matrix @ p + translation (tessary-cli --transform).").c_str())
        .def(
            "tessellate",
            [](ScriptDocument& d, const py::object& progress) {
                command(
                    d, progress, {}, [](CTessaryDoc& doc) { return doc.tessellateRefusal(); },
                    [](CTessaryDoc& doc, Progress& p) { return doc.tessellate(p); });
            },
            py::kw_only(), "progress"_a = py::none(), withProgress("Cuts every polygon into triangles.").c_str())
        .def(
            "undo",
            [](ScriptDocument& d, const py::object& progress) {
                // When there is nothing to undo, the reason comes from the document through
                // windowReason and not from the general table of refusals.
                command(
                    d, progress, {}, [](CTessaryDoc& doc) { return doc.undoRefusal(); },
                    [](CTessaryDoc& doc, Progress& p) { return doc.undo(p); });
            },
            py::kw_only(), "progress"_a = py::none(), withProgress("Takes back the last command.").c_str())
        .def(
            "redo",
            [](ScriptDocument& d, const py::object& progress) {
                command(
                    d, progress, {}, [](CTessaryDoc& doc) { return doc.redoRefusal(); },
                    [](CTessaryDoc& doc, Progress& p) { return doc.redo(p); });
            },
            py::kw_only(), "progress"_a = py::none(), withProgress("Brings back the command last undone.").c_str())
        .def(
            "save",
            [](ScriptDocument& d, const std::filesystem::path& file, const py::object& progress) {
                const std::string path = file.string();
                // Uses the document's save, which also makes `path` its file; export to .off goes
                // through writeOffFile instead and does not.
                write(
                    d, progress, path, [](CTessaryDoc& doc) { return doc.saveRefusal(); },
                    [&](CTessaryDoc& doc, Progress& p) { return doc.save(path, p); });
            },
            "path"_a, py::kw_only(), "progress"_a = py::none(),
            withProgress("Saves as OFF (NOFF with vertex normals unless flat_shading is set), and makes `path`\n"
                         "the document's file, as File > Save As does. A failed write keeps the old file.")
                .c_str())
        .def(
            "export",
            [](ScriptDocument& d, const std::filesystem::path& file, bool ascii, bool colors,
               const py::object& progress) {
                const std::string path = file.string();
                const std::string ext = lowerExtension(path);
                // Options that do not fit the format are refused before any file is written,
                // instead of being dropped silently. The extension is already in lower case, so
                // "part.STL" still accepts ascii=True.
                if (ascii && ext != "stl") {
                    throw py::value_error("ascii=True is for STL files");
                }
                if (colors && ext != "ply" && ext != "obj") {
                    throw py::value_error("colors=True is for PLY and OBJ files: the others keep no colours");
                }
                exportByExtension(d, path, ascii, colors, progress);
            },
            "path"_a, py::kw_only(), "ascii"_a = false, "colors"_a = false, "progress"_a = py::none(),
            withProgress("Writes the mesh in the format of the extension: .stl (binary; ascii=True for text),\n"
                         ".ply, .obj, .pts (binary point/normal cloud) or .off. The document's file stays.\n"
                         "colors=True writes the mesh's colours to PLY (vertex and face colours) and OBJ\n"
                         "(vertex colours, without alpha); without it they hold the shape alone.")
                .c_str())
        .def_property(
            "flat_shading",
            [](ScriptDocument& d) {
                return d.locked([](CTessaryDoc& doc) { return doc.m_model.hasFlag(FlatShading); });
            },
            [](ScriptDocument& d, bool flat) {
                // Sets the flag on the model directly, without a check or progress, so it works in
                // any state of the document. The returned true is again only a placeholder.
                d.locked([&](CTessaryDoc& doc) {
                    doc.m_model.setFlag(FlatShading, flat);
                    return true;
                });
            },
            "Whether faces are drawn flat; saving then writes OFF without vertex normals\n"
            "(tessary-cli --flat and --smooth).")
        .def(
            "set_history_budget",
            [](ScriptDocument& d, int megabytes) {
                // Checked before the conversion to bytes, so historyBudgetBytes never receives a
                // negative number from here; 0 is accepted.
                if (megabytes < 0) {
                    throw py::value_error("the budget is a number of megabytes, 0 or more");
                }
                d.locked([&](CTessaryDoc& doc) {
                    doc.setHistoryBudget(historyBudgetBytes(megabytes));
                    return true;
                });
            },
            "megabytes"_a, "The memory the undo history may keep (tessary-cli --history-mb).")
        .def("info", &info,
             "The mesh information as a dict: vertices, faces, edges, kind ('Triangles', 'Quads',\n"
             "'Polygons', 'None'), colors ('none', 'vertex', 'face', 'vertex and face'), closed, regular, bbox ((min), "
             "(max)), center and centroid, and the\n"
             "figures tessary-cli --stats prints (components, unreferenced_vertices, boundary_edges,\n"
             "boundary_loops, non_manifold_edges, misoriented_edges, non_manifold_vertices, genus, area,\n"
             "volume; None where --stats prints '-').")
        .def("info_text", &infoText, "The mesh information in the lines tessary-cli --info prints.")
        .def(
            "arrays",
            [](ScriptDocument& d) {
                // The mesh is copied inside the hold and the arrays are made from the copy, so
                // they share no memory with the document: changing them in a script leaves the
                // mesh alone, and later commands leave the arrays alone.
                PlainMesh plain = d.locked([](CTessaryDoc& doc) { return plainMesh(doc.mesh()); });
                return toNumpy(std::move(plain));
            },
            "(vertices, faces): vertices float64 (n, 3); faces int32 (m, k) when every face has k\n"
            "corners, else (offsets, indices) with face j = indices[offsets[j]:offsets[j+1]].\n"
            "Records come in the order tessary.from_arrays takes them, so they rebuild this mesh;\n"
            "colors() gives their colours.")
        .def(
            "colors",
            [](ScriptDocument& d) {
                // A hold separate from the one arrays() takes. The rows of the two match only if
                // no command changes the mesh between the calls, which matters when several
                // threads share one document.
                PlainColors colors = d.locked([](CTessaryDoc& doc) { return plainColors(doc.mesh()); });
                return colorsToNumpy(std::move(colors));
            },
            "(vertex_colors, face_colors): uint8 (n, 4) and (m, 4), one RGBA row per vertex and per\n"
            "face of arrays(), or None where the mesh has no colours of that kind. Passed on to\n"
            "tessary.from_arrays, they rebuild a coloured mesh:\n\n"
            "    vc, fc = doc.colors()\n"
            "    tessary.from_arrays(*doc.arrays(), vertex_colors=vc, face_colors=fc)")
        .def(
            "validate",
            [](ScriptDocument& d) {
                // The strictness follows the document's regular flag: a regular mesh gets the
                // Consistent check, any other the Structural one.
                return d.locked([](CTessaryDoc& doc) {
                    return checkMeshInvariants(doc.mesh(),
                                               doc.m_bRegular ? MeshCheck::Consistent : MeshCheck::Structural);
                });
            },
            "Checks the half-edge structure: an empty string when every invariant holds, else the\n"
            "first one broken. A mesh that is not regular is held to what its input allows (no\n"
            "whole vertex fans, for one).")
        .def_property_readonly(
            "name", [](ScriptDocument& d) { return d.locked([](CTessaryDoc& doc) { return doc.m_strMeshName; }); },
            "The mesh name (the file name without folder and extension).")
        .def_property_readonly(
            "path", [](ScriptDocument& d) { return d.locked([](CTessaryDoc& doc) { return doc.m_strFilePath; }); },
            "The file last opened or saved, or an empty string.")
        .def_property_readonly(
            "modified", [](ScriptDocument& d) { return d.locked([](CTessaryDoc& doc) { return doc.IsModified(); }); },
            "Whether the mesh changed since it was opened or last saved.")
        .def_property_readonly(
            "can_undo", [](ScriptDocument& d) { return d.locked([](CTessaryDoc& doc) { return doc.canUndo(); }); })
        .def_property_readonly(
            "can_redo", [](ScriptDocument& d) { return d.locked([](CTessaryDoc& doc) { return doc.canRedo(); }); })
        .def("__repr__", [](ScriptDocument& d) {
            // Name and counts are read in one hold, so the text cannot mix two states of the
            // document.
            return d.locked([](CTessaryDoc& doc) {
                return "<tessary.Document '" + doc.m_strMeshName + "': " + std::to_string(doc.mesh().vertexCount()) +
                       " vertices, " + std::to_string(doc.mesh().faceCount()) + " faces>";
            });
        });

    m.def("open", &openFile, "path"_a, py::kw_only(), "progress"_a = py::none(),
          withProgress("Opens a mesh file (OFF, STL, PLY, OBJ, and the scene formats this build reads).\n"
                       "Raises ReadError with the reader's message and line.")
              .c_str());
    // The first two parameters stand in the order of the pair arrays() returns, so that pair can
    // be unpacked straight into the call. Everything after them is keyword-only, which keeps
    // vertex and face colours from being swapped by position.
    m.def("from_arrays", &fromArrays, "vertices"_a, "faces"_a, py::kw_only(), "vertex_colors"_a = py::none(),
          "face_colors"_a = py::none(), "name"_a = "mesh", "progress"_a = py::none(),
          withProgress("A document built from numpy arrays in the forms Document.arrays returns, with the\n"
                       "checks a reader makes; coordinates keep full precision. Raises ReadError (line None)\n"
                       "for arrays that make no mesh.\n\n"
                       "vertex_colors, face_colors: None, or one RGBA row per vertex (face) as Document.colors\n"
                       "returns them: uint8 (0..255), or floats in 0..1 rounded to the nearest step as a PLY\n"
                       "file's are. Raises ValueError for another shape or dtype, or floats outside 0..1.")
              .c_str());
}
