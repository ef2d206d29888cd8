#include "io/three_mf_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "io/child_reader.h"
#include "io/corner_colors.h"
#include "io/corner_welder.h"
#include "io/three_mf_library.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tessary {

namespace {

using three_mf::Handle;
using three_mf::Owned;

// A 3MF transform: a point (x, y, z) goes to (x y z 1) times the 4x3 matrix whose rows are
// m[0] .. m[3]; row 3 is the translation.
using Affine = std::array<std::array<double, 3>, 4>;

constexpr Affine kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};

// Components may nest; a package deeper than this is taken for a loop.
constexpr int kMaxNesting = 64;

// Each triangle is three corners of one mesh, whose corner indices are ints.
constexpr std::uint64_t kTriangleLimit = INT_MAX / 3;

// Above what the reading process inherits: the library holds the package, the mesh it makes
// of the model and our copy. Honest packages of our own export need about 15 bytes per byte
// of the file (bench/three_mf_read_bench); a model that packs tighter than ours needs more.
constexpr ChildMemory kLibraryMemory = {std::uint64_t{256} << 20, 64};

// The library (1.8) never frees a small record of each package entry it opens, whatever the
// read API. Nothing can give those back; under the leak checker they are set aside so that
// our own leaks still show.
class LibraryLeaksIgnored {
public:
#if defined(__SANITIZE_ADDRESS__)
    LibraryLeaksIgnored() {
        __lsan_disable();
    }
    ~LibraryLeaksIgnored() {
        __lsan_enable();
    }
#else
    LibraryLeaksIgnored() = default;
#endif
    LibraryLeaksIgnored(const LibraryLeaksIgnored&) = delete;
    LibraryLeaksIgnored& operator=(const LibraryLeaksIgnored&) = delete;
};

Affine fromLibrary(const three_mf::Transform& t) {
    // The library keeps the matrix transposed: m_fFields[row of the result][column].
    Affine a{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            a[r][c] = t.m_fFields[c][r];
        }
    }
    return a;
}

// First `inner`, then `outer`.
Affine compose(const Affine& inner, const Affine& outer) {
    Affine a{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            double v = r == 3 ? outer[3][c] : 0.0;
            for (int k = 0; k < 3; ++k) {
                v += inner[r][k] * outer[k][c];
            }
            a[r][c] = v;
        }
    }
    return a;
}

class ThreeMfReader {
public:
    ThreeMfReader(IndexedPolygons& out, MeshReadError* error, Progress& progress)
        : out_(out), welder_(out, 1024), error_(error), progress_(progress) {}

    bool read(const char* data, std::size_t size) {
        if (size == 0) {
            return fail("the file is empty: it holds no mesh");
        }
        Owned model;
        int r = NMR::lib3mf_createmodel(model.receive());
        if (r != 0) {
            return fail("the 3MF reader could not start (" + three_mf::lastError(nullptr, r) + ")");
        }
        Owned reader;
        if ((r = NMR::lib3mf_model_queryreader(model.get(), "3mf", reader.receive())) != 0) {
            return fail("the 3MF reader could not start (" + three_mf::lastError(model.get(), r) + ")");
        }
        // The library asks now and then whether to go on: a cancel stops it there.
        NMR::lib3mf_reader_setprogresscallback(reader.get(), &ThreeMfReader::goOn, &progress_);
        progress_.checkCancel();
        {
            [[maybe_unused]] const LibraryLeaksIgnored leaks;
            r = NMR::lib3mf_reader_readfrombuffer(reader.get(), reinterpret_cast<BYTE*>(const_cast<char*>(data)), size);
        }
        progress_.checkCancel();
        if (r != 0) {
            return fail("the 3MF package could not be read: " + three_mf::lastError(reader.get(), r));
        }
        model_ = model.get();
        if (!readBuild()) {
            return false;
        }
        if (out_.faceCount() == 0) {
            return fail("the 3MF file's build holds no mesh object with triangles");
        }
        keepColors();
        return true;
    }

private:
    static bool goOn(int, NMR::ProgressIdentifier, void* progress) {
        return !static_cast<Progress*>(progress)->cancelRequested();
    }

    bool fail(const std::string& message) {
        if (error_ != nullptr) {
            error_->line = 0;
            error_->message = message;
        }
        return false;
    }

    bool failCall(const char* what, Handle instance, int result) {
        return fail(std::string("the 3MF file's ") + what +
                    " could not be read: " + three_mf::lastError(instance, result));
    }

    bool readBuild() {
        Owned items;
        int r = NMR::lib3mf_model_getbuilditems(model_, items.receive());
        if (r != 0) {
            return failCall("build", model_, r);
        }
        for (int n = 0;; ++n) {
            BOOL more = 0;
            if ((r = NMR::lib3mf_builditemiterator_movenext(items.get(), &more)) != 0) {
                return failCall("build", items.get(), r);
            }
            if (more == 0) {
                return true;
            }
            Owned item;
            Owned object;
            if ((r = NMR::lib3mf_builditemiterator_getcurrent(items.get(), item.receive())) != 0 ||
                (r = NMR::lib3mf_builditem_getobjectresource(item.get(), object.receive())) != 0) {
                return failCall("build item", items.get(), r);
            }
            Affine place = kIdentity;
            BOOL hasTransform = 0;
            if (NMR::lib3mf_builditem_hasobjecttransform(item.get(), &hasTransform) == 0 && hasTransform != 0) {
                three_mf::Transform t;
                if ((r = NMR::lib3mf_builditem_getobjecttransform(item.get(), &t)) != 0) {
                    return failCall("build item transform", item.get(), r);
                }
                place = fromLibrary(t);
            }
            std::uint64_t triangles = 0;
            if (!countTriangles(object.get(), 0, triangles)) {
                return false;
            }
            placed_ = std::min(placed_ + triangles, kTriangleLimit + 1);
            if (placed_ > kTriangleLimit) {
                return fail("the 3MF file's build places more than " + std::to_string(kTriangleLimit) +
                            " triangles, more than Tessary can open (its components multiply)");
            }
            if (!addObject(object.get(), place)) {
                return false;
            }
        }
    }

    // The triangles an object places with all its components, counted before any is placed:
    // a component that contains itself, a nesting past kMaxNesting, or components that hold
    // each other over and over until the count passes kTriangleLimit are refused here, so
    // that the placing pass never recurses without end or for ever.
    bool countTriangles(Handle object, int depth, std::uint64_t& triangles) {
        progress_.checkCancel();
        if (depth > kMaxNesting) {
            return fail("the 3MF file's components nest deeper than " + std::to_string(kMaxNesting) + " levels");
        }
        DWORD id = 0;
        int r = NMR::lib3mf_resource_getresourceid(object, &id);
        if (r != 0) {
            return failCall("object", object, r);
        }
        if (const auto known = counted_.find(id); known != counted_.end()) {
            triangles = known->second;
            return true;
        }
        if (std::find(path_.begin(), path_.end(), id) != path_.end()) {
            return fail("the 3MF file's object " + std::to_string(id) + " contains itself through its components");
        }
        BOOL isMesh = 0;
        BOOL isComponents = 0;
        NMR::lib3mf_object_ismeshobject(object, &isMesh);
        NMR::lib3mf_object_iscomponentsobject(object, &isComponents);
        triangles = 0;
        if (isMesh != 0) {
            DWORD count = 0;
            if ((r = NMR::lib3mf_meshobject_gettrianglecount(object, &count)) != 0) {
                return failCall("mesh object", object, r);
            }
            triangles = count;
        } else if (isComponents != 0) {
            DWORD count = 0;
            if ((r = NMR::lib3mf_componentsobject_getcomponentcount(object, &count)) != 0) {
                return failCall("components", object, r);
            }
            path_.push_back(id);
            for (DWORD i = 0; i < count; ++i) {
                Owned component;
                Owned part;
                std::uint64_t partTriangles = 0;
                if ((r = NMR::lib3mf_componentsobject_getcomponent(object, i, component.receive())) != 0 ||
                    (r = NMR::lib3mf_component_getobjectresource(component.get(), part.receive())) != 0) {
                    return failCall("components", object, r);
                }
                if (!countTriangles(part.get(), depth + 1, partTriangles)) {
                    return false;
                }
                triangles = std::min(triangles + partTriangles, kTriangleLimit + 1);
            }
            path_.pop_back();
        }
        counted_[id] = triangles;
        return true;
    }

    // Counted by countTriangles first: the nesting is bounded and holds no loop.
    bool addObject(Handle object, const Affine& place) {
        progress_.checkCancel();
        BOOL isMesh = 0;
        BOOL isComponents = 0;
        NMR::lib3mf_object_ismeshobject(object, &isMesh);
        NMR::lib3mf_object_iscomponentsobject(object, &isComponents);
        if (isMesh != 0) {
            return addMesh(object, place);
        }
        if (isComponents == 0) {
            return true;  // nothing with a surface
        }
        DWORD count = 0;
        int r = NMR::lib3mf_componentsobject_getcomponentcount(object, &count);
        if (r != 0) {
            return failCall("components", object, r);
        }
        for (DWORD i = 0; i < count; ++i) {
            Owned component;
            Owned part;
            three_mf::Transform t;
            if ((r = NMR::lib3mf_componentsobject_getcomponent(object, i, component.receive())) != 0 ||
                (r = NMR::lib3mf_component_getobjectresource(component.get(), part.receive())) != 0 ||
                (r = NMR::lib3mf_component_gettransform(component.get(), &t)) != 0) {
                return failCall("components", object, r);
            }
            if (!addObject(part.get(), compose(fromLibrary(t), place))) {
                return false;
            }
        }
        return true;
    }

    bool addMesh(Handle mesh, const Affine& place) {
        DWORD vertexCount = 0;
        DWORD triangleCount = 0;
        int r = NMR::lib3mf_meshobject_getvertexcount(mesh, &vertexCount);
        if (r == 0) {
            r = NMR::lib3mf_meshobject_gettrianglecount(mesh, &triangleCount);
        }
        if (r != 0) {
            return failCall("mesh object", mesh, r);
        }
        std::vector<three_mf::Vertex> vertices(vertexCount);
        std::vector<three_mf::Triangle> triangles(triangleCount);
        if (vertexCount > 0 &&
            (r = NMR::lib3mf_meshobject_getvertices(mesh, vertices.data(), vertexCount, nullptr)) != 0) {
            return failCall("vertices", mesh, r);
        }
        if (triangleCount > 0 &&
            (r = NMR::lib3mf_meshobject_gettriangleindices(mesh, triangles.data(), triangleCount, nullptr)) != 0) {
            return failCall("triangles", mesh, r);
        }
        std::vector<NMR::MODELMESH_TRIANGLECOLOR_SRGB> colors;
        std::vector<bool> colored;
        if (!readTriangleColors(mesh, triangleCount, colors, colored)) {
            return false;
        }
        std::vector<float> placed(vertices.size() * 3);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const FLOAT* p = vertices[i].m_fPosition;
            for (int c = 0; c < 3; ++c) {
                const double v = p[0] * place[0][c] + p[1] * place[1][c] + p[2] * place[2][c] + place[3][c];
                placed[3 * i + c] = static_cast<float>(v);
                // A number of the file that is no number, or a transform that carries a
                // point past what a float holds.
                if (!std::isfinite(placed[3 * i + c])) {
                    return fail("vertex " + std::to_string(i) + " of a 3MF mesh object is placed at no finite point");
                }
            }
        }
        progress_.beginPhase(0.0, kParseShare, triangleCount);
        for (DWORD t = 0; t < triangleCount; ++t) {
            progress_.advance(t);
            for (const DWORD index : triangles[t].m_nIndices) {
                if (index >= vertexCount) {
                    return fail("a triangle of the 3MF file names vertex " + std::to_string(index) + " of " +
                                std::to_string(vertexCount));
                }
                out_.indices.push_back(welder_.vertexAt(&placed[3 * index]));
            }
            out_.endFace();
            addCornerColors(colors.empty() || !colored[t] ? nullptr : &colors[t]);
        }
        return true;
    }

    // The colours of the object's triangles from its colour groups, or none when it has none.
    // The library's colour array gives #00000000 both for a triangle without colour and for
    // transparent black, so each triangle's property type says which it is. A triangle of
    // no property of its own takes the object's, which the library leaves out where the
    // object names the group's first colour.
    bool readTriangleColors(Handle mesh, DWORD triangleCount, std::vector<NMR::MODELMESH_TRIANGLECOLOR_SRGB>& colors,
                            std::vector<bool>& colored) {
        Owned properties;
        int r = NMR::lib3mf_meshobject_createpropertyhandler(mesh, properties.receive());
        if (r != 0) {
            return failCall("colours", mesh, r);
        }
        colors.resize(triangleCount);
        colored.assign(triangleCount, false);
        if (triangleCount > 0 &&
            (r = NMR::lib3mf_propertyhandler_getcolorarray(properties.get(), colors.data())) != 0) {
            return failCall("colours", mesh, r);
        }
        NMR::MODELMESHCOLOR_SRGB objectColor{};
        const bool objectColored = objectColorOf(mesh, objectColor);
        bool any = false;
        for (DWORD t = 0; t < triangleCount; ++t) {
            NMR::eModelPropertyType type = NMR::MODELPROPERTYTYPE_NONE;
            if ((r = NMR::lib3mf_propertyhandler_getpropertytype(properties.get(), t, &type)) != 0) {
                return failCall("colours", mesh, r);
            }
            if (type == NMR::MODELPROPERTYTYPE_COLOR) {
                colored[t] = true;
            } else if (type == NMR::MODELPROPERTYTYPE_NONE && objectColored) {
                colored[t] = true;
                std::fill(std::begin(colors[t].m_Colors), std::end(colors[t].m_Colors), objectColor);
            }
            any = any || colored[t];
        }
        if (!any) {
            colors.clear();
            colored.clear();
        }
        return true;
    }

    // The colour the object gives its triangles, when it gives one.
    static bool objectColorOf(Handle mesh, NMR::MODELMESHCOLOR_SRGB& color) {
        Owned defaults;
        NMR::eModelPropertyType type = NMR::MODELPROPERTYTYPE_NONE;
        return NMR::lib3mf_object_createdefaultpropertyhandler(mesh, defaults.receive()) == 0 &&
               NMR::lib3mf_defaultpropertyhandler_getpropertytype(defaults.get(), &type) == 0 &&
               type == NMR::MODELPROPERTYTYPE_COLOR &&
               NMR::lib3mf_defaultpropertyhandler_getcolor(defaults.get(), 0, &color) == 0;
    }

    // A triangle without colour reads as opaque white.
    void addCornerColors(const NMR::MODELMESH_TRIANGLECOLOR_SRGB* colors) {
        for (int k = 0; k < 3; ++k) {
            Rgba c;
            if (colors != nullptr) {
                const NMR::MODELMESHCOLOR_SRGB& from = colors->m_Colors[k];
                c = {from.m_Red, from.m_Green, from.m_Blue, from.m_Alpha};
            }
            cornerColors_.push_back(c);
        }
        anyColor_ = anyColor_ || colors != nullptr;
    }

    void keepColors() {
        if (anyColor_) {
            keepCornerColors(out_, cornerColors_);
        }
    }

    IndexedPolygons& out_;
    CornerWelder welder_;
    std::vector<Rgba> cornerColors_;  // three per triangle, as out_.indices
    bool anyColor_ = false;
    MeshReadError* error_;
    Progress& progress_;
    Handle model_ = nullptr;
    std::map<DWORD, std::uint64_t> counted_;  // triangles of each object counted so far
    std::vector<DWORD> path_;                 // the objects whose components are being counted
    std::uint64_t placed_ = 0;                // triangles the build items counted so far place
};

}  // namespace

bool threeMfReadAvailable() {
    return true;
}

bool readThreeMfInThisProcess(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error,
                              Progress& progress) {
    return ThreeMfReader(out, error, progress).read(data, size);
}

bool readThreeMfPolygons(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error,
                         Progress& progress) {
    const ChildRead read = [&](IndexedPolygons& polygons, MeshReadError& failure, const AdmitReference&) {
        // The parent watches for the cancel and ends this process.
        return readThreeMfInThisProcess(data, size, polygons, &failure, noProgress());
    };
    return readInChild(read, size, {"3MF reader", "3MF package"}, kLibraryMemory, out, error, &progress);
}

}  // namespace tessary
