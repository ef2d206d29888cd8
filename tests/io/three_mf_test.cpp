// 3MF through its library: a build of several items and nested components opens as one mesh,
// each part where its transforms put it, in the order of the build; broken packages are refused
// with what failed; and an export opens again, the same, in the library and in the scene
// importer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <Model/COM/NMR_DLLInterfaces.h>
#include "io/mesh_reader.h"
#include "io/three_mf_package.h"
#include "io/three_mf_writer.h"
#include "io/zip_package.h"
#include "mesh/mesh.h"
#include "support/placed_colors.h"
#include "support/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#ifdef TESSARY_TEST_WITH_IMPORTER
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#endif

namespace tessary::test {
namespace {

using Point = std::array<float, 3>;

// A package made by the library itself, so that the fixture is a 3MF as printers' programs write it.
class Package {
public:
    Package() { NMR::lib3mf_createmodel(&model_); }
    ~Package() {
        for (NMR::PLib3MFBase* h : handles_) {
            NMR::lib3mf_release(h);
        }
        NMR::lib3mf_release(model_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    NMR::PLib3MFBase* triangle() {
        NMR::PLib3MFModelMeshObject* object = nullptr;
        NMR::lib3mf_model_addmeshobject(model_, &object);
        NMR::MODELMESHVERTEX v[3] = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
        NMR::MODELMESHTRIANGLE t[1] = {{{0, 1, 2}}};
        NMR::lib3mf_meshobject_setgeometry(object, v, 3, t, 1);
        return keep(object);
    }
    // Two triangles (0,0,0) (1,0,0) (1,1,0) and (0,0,0) (1,1,0) (0,1,0), each corner given its
    // colour from a colour group.
    void colouredSquare(const std::array<std::array<NMR::MODELMESHCOLOR_SRGB, 3>, 2>& corners) {
        NMR::PLib3MFModelMeshObject* object = nullptr;
        NMR::lib3mf_model_addmeshobject(model_, &object);
        NMR::MODELMESHVERTEX v[4] = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}};
        NMR::MODELMESHTRIANGLE t[2] = {{{0, 1, 2}}, {{0, 2, 3}}};
        NMR::lib3mf_meshobject_setgeometry(object, v, 4, t, 2);
        NMR::PLib3MFPropertyHandler* properties = nullptr;
        NMR::lib3mf_meshobject_createpropertyhandler(object, &properties);
        for (DWORD i = 0; i < 2; ++i) {
            NMR::MODELMESH_TRIANGLECOLOR_SRGB c{{corners[i][0], corners[i][1], corners[i][2]}};
            NMR::lib3mf_propertyhandler_setgradientcolor(properties, i, &c);
        }
        NMR::lib3mf_release(properties);
        // The library writes triangle colours only with a colour for the whole object.
        NMR::PLib3MFDefaultPropertyHandler* defaults = nullptr;
        NMR::lib3mf_object_createdefaultpropertyhandler(object, &defaults);
        NMR::lib3mf_defaultpropertyhandler_setcolorrgba(defaults, 255, 255, 255, 255);
        NMR::lib3mf_release(defaults);
        NMR::MODELTRANSFORM identity{};
        for (int a = 0; a < 3; ++a) {
            identity.m_fFields[a][a] = 1;
        }
        build(keep(object), identity);
    }
    NMR::PLib3MFBase* components(NMR::PLib3MFBase* part, const std::vector<NMR::MODELTRANSFORM>& places) {
        NMR::PLib3MFModelComponentsObject* object = nullptr;
        NMR::lib3mf_model_addcomponentsobject(model_, &object);
        for (NMR::MODELTRANSFORM t : places) {
            NMR::PLib3MFModelComponent* c = nullptr;
            NMR::lib3mf_componentsobject_addcomponent(object, part, &t, &c);
            keep(c);
        }
        return keep(object);
    }
    void build(NMR::PLib3MFBase* object, NMR::MODELTRANSFORM t) {
        NMR::PLib3MFModelBuildItem* item = nullptr;
        NMR::lib3mf_model_addbuilditem(model_, object, &t, &item);
        keep(item);
    }
    std::string bytes() {
        NMR::PLib3MFModelWriter* writer = nullptr;
        NMR::lib3mf_model_querywriter(model_, "3mf", &writer);
        keep(writer);
        ULONG64 size = 0;
        NMR::lib3mf_writer_getstreamsize(writer, &size);
        std::string out(size, '\0');
        NMR::lib3mf_writer_writetobuffer(writer, reinterpret_cast<BYTE*>(out.data()), size);
        return out;
    }

private:
    NMR::PLib3MFBase* keep(NMR::PLib3MFBase* h) {
        handles_.push_back(h);
        return h;
    }
    NMR::PLib3MFModel* model_ = nullptr;
    std::vector<NMR::PLib3MFBase*> handles_;
};

// The library's matrix: m_fFields[axis of the result][axis of the point, or 3 for the shift].
NMR::MODELTRANSFORM transform(float xFromY, float yFromX, Point shift) {
    NMR::MODELTRANSFORM t{};
    for (int a = 0; a < 3; ++a) {
        t.m_fFields[a][a] = 1;
        t.m_fFields[a][3] = shift[a];
    }
    t.m_fFields[0][1] = xFromY;
    t.m_fFields[1][0] = yFromX;
    return t;
}

struct Read {
    bool ok = false;
    MeshReadError error;
    std::vector<Point> points;
    int faces = 0;
};

Read readPackage(const std::string& bytes) {
    Read r;
    Mesh mesh;
    MeshFlags flags{};
    MeshFileKind kind;
    r.ok = readMeshData(bytes.data(), bytes.size(), "part.3mf", mesh, flags, kind, &r.error);
    // Parts that touch at a corner only make a vertex the boundary passes twice.
    EXPECT_EQ(checkMeshInvariants(
                  mesh, hasFlag(flags, MeshFlags::BadBoundary) ? MeshCheck::Structural : MeshCheck::Consistent),
              "");
    if (r.ok) {
        EXPECT_EQ(kind.format, MeshFileFormat::ThreeMf);
        for (int i = 0; i < mesh.vertexCount(); ++i) {
            float p[3];
            mesh.position(VertexId(static_cast<std::uint32_t>(i))).toFloats(p);
            r.points.push_back({p[0], p[1], p[2]});
        }
        r.faces = mesh.faceCount();
    }
    return r;
}

TEST(ThreeMf, TheBuildOpensInOrderWithEveryTransformApplied) {
    Package package;
    NMR::PLib3MFBase* triangle = package.triangle();
    // Two copies of the triangle, one sheared (y gains 3 x) 5 above, one 5 below; the whole group
    // sheared the other way (x gains 7 y) and moved. The shears do not commute, so the order shows.
    NMR::PLib3MFBase* pair = package.components(triangle, {transform(0, 3, {0, 0, 5}), transform(0, 0, {0, 0, -5})});
    package.build(pair, transform(7, 0, {10, 20, 30}));
    package.build(triangle, transform(0, 0, {100, 0, 0}));
    package.build(triangle, transform(0, 0, {101, 0, 0}));  // touches the last one at (101, 0, 0)
    const Read r = readPackage(package.bytes());
    ASSERT_TRUE(r.ok) << r.error.message;
    const std::vector<Point> expected = {
        {10, 20, 35}, {32, 23, 35}, {17, 21, 35},  // the component's transform first, then the item's
        {10, 20, 25}, {11, 20, 25}, {17, 21, 25},  //
        {100, 0, 0},  {101, 0, 0},  {100, 1, 0},   //
        {102, 0, 0},  {101, 1, 0},                 // the shared corner welded
    };
    EXPECT_EQ(r.points, expected);
    EXPECT_EQ(r.faces, 4);
}

TEST(ThreeMf, RefusalsSayWhatFailed) {
    Package empty;
    Package pointless;
    pointless.triangle();  // an object, but no build item names it
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"not a package", "PK\x03\x04 this is no zip archive", "the 3MF package could not be read: "},
        {"a package cut short", empty.bytes().substr(0, 120), "the 3MF package could not be read: "},
        {"an empty build", pointless.bytes(), "holds no mesh object with triangles"},
    };
    for (const Case& c : cases) {
        const Read r = readPackage(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.message.find(c.says), std::string::npos) << c.name << ": " << r.error.message;
        // The library's own words follow the colon.
        EXPECT_GT(r.error.message.size(), std::string(c.says).size()) << c.name;
    }
}

// A cube of quads: each quad goes out as two triangles.
struct Exported {
    std::string path;
    std::vector<Point> corners;  // sorted
};

std::vector<Point> sorted(std::vector<Point> points) {
    std::sort(points.begin(), points.end());
    return points;
}

TEST(ThreeMf, ExportOpensAgainInTheLibraryAndTheImporter) {
    ScratchDir dir;
    Mesh cube;
    buildUnitCube(cube);
    std::vector<Point> corners;
    for (int i = 0; i < cube.vertexCount(); ++i) {
        float p[3];
        cube.position(VertexId(static_cast<std::uint32_t>(i))).toFloats(p);
        corners.push_back({p[0], p[1], p[2]});
    }
    const std::string path = dir.file("cube.3mf");
    std::string error;
    ASSERT_TRUE(writeThreeMf(path, cube, "cube", &error)) << error;
    ASSERT_TRUE(writeThreeMf(dir.file("again.3mf"), cube, "cube", &error)) << error;
    EXPECT_EQ(readFile(path), readFile(dir.file("again.3mf"))) << "the same mesh makes the same file";

    // Tessary's own reader.
    const Read back = readPackage(readFile(path));
    ASSERT_TRUE(back.ok) << back.error.message;
    EXPECT_EQ(sorted(back.points), sorted(corners));
    EXPECT_EQ(back.faces, 12);

    // The library: millimetres, one build item, one mesh object with the cube's corners.
    NMR::PLib3MFModel* model = nullptr;
    NMR::PLib3MFModelReader* reader = nullptr;
    ASSERT_EQ(NMR::lib3mf_createmodel(&model), 0);
    ASSERT_EQ(NMR::lib3mf_model_queryreader(model, "3mf", &reader), 0);
    {
        // The library keeps a small record of each package entry it reads for good; the reader
        // sets those aside as well.
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        const int read = NMR::lib3mf_reader_readfromfileutf8(reader, path.c_str());
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        ASSERT_EQ(read, 0);
    }
    DWORD unit = 99;
    NMR::lib3mf_model_getunit(model, &unit);
    EXPECT_EQ(unit, static_cast<DWORD>(NMR::MODELUNIT_MILLIMETER));
    NMR::PLib3MFModelBuildItemIterator* items = nullptr;
    NMR::lib3mf_model_getbuilditems(model, &items);
    int itemCount = 0;
    for (BOOL more = 0; NMR::lib3mf_builditemiterator_movenext(items, &more) == 0 && more != 0;) {
        ++itemCount;
        NMR::PLib3MFModelBuildItem* item = nullptr;
        NMR::PLib3MFModelObjectResource* object = nullptr;
        NMR::lib3mf_builditemiterator_getcurrent(items, &item);
        NMR::lib3mf_builditem_getobjectresource(item, &object);
        DWORD vertices = 0;
        DWORD triangles = 0;
        NMR::lib3mf_meshobject_getvertexcount(object, &vertices);
        NMR::lib3mf_meshobject_gettrianglecount(object, &triangles);
        std::vector<NMR::MODELMESHVERTEX> v(vertices);
        NMR::lib3mf_meshobject_getvertices(object, v.data(), vertices, nullptr);
        std::vector<Point> points;
        for (const NMR::MODELMESHVERTEX& p : v) {
            points.push_back({p.m_fPosition[0], p.m_fPosition[1], p.m_fPosition[2]});
        }
        EXPECT_EQ(sorted(points), sorted(corners));
        EXPECT_EQ(triangles, 12u);
        NMR::lib3mf_release(object);
        NMR::lib3mf_release(item);
    }
    EXPECT_EQ(itemCount, 1);
    NMR::lib3mf_release(items);
    NMR::lib3mf_release(reader);
    NMR::lib3mf_release(model);

#ifdef TESSARY_TEST_WITH_IMPORTER
    // The scene importer, as another program would open it.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_JoinIdenticalVertices);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    ASSERT_EQ(scene->mNumMeshes, 1u);
    const aiMesh* mesh = scene->mMeshes[0];
    EXPECT_EQ(mesh->mNumFaces, 12u);
    std::vector<Point> points;
    for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
        points.push_back({mesh->mVertices[i].x, mesh->mVertices[i].y, mesh->mVertices[i].z});
    }
    points = sorted(points);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    EXPECT_EQ(points, sorted(corners));
#endif
}

// The name of the first mesh object the library finds in the package.
std::string objectName(const std::string& path) {
    NMR::PLib3MFModel* model = nullptr;
    NMR::PLib3MFModelReader* reader = nullptr;
    NMR::lib3mf_createmodel(&model);
    NMR::lib3mf_model_queryreader(model, "3mf", &reader);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();  // the library's own records, as in the reader
#endif
    const int read = NMR::lib3mf_reader_readfromfileutf8(reader, path.c_str());
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    std::string name = "(unreadable)";
    NMR::PLib3MFModelResourceIterator* objects = nullptr;
    BOOL any = 0;
    if (read == 0 && NMR::lib3mf_model_getmeshobjects(model, &objects) == 0 &&
        NMR::lib3mf_resourceiterator_movenext(objects, &any) == 0 && any != 0) {
        NMR::PLib3MFModelResource* object = nullptr;
        NMR::lib3mf_resourceiterator_getcurrent(objects, &object);
        ULONG length = 0;
        NMR::lib3mf_object_getnameutf8(object, nullptr, 0, &length);
        std::string text(length + 1, '\0');
        NMR::lib3mf_object_getnameutf8(object, text.data(), length + 1, &length);
        name = text.substr(0, length);
        NMR::lib3mf_release(object);
    }
    if (objects != nullptr) {
        NMR::lib3mf_release(objects);
    }
    NMR::lib3mf_release(reader);
    NMR::lib3mf_release(model);
    return name;
}

// The colours of a mesh read from a package, by where they are.
using ColorsRead = PlacedColors;

ColorsRead colorsOf(const std::string& bytes) {
    Mesh mesh;
    MeshFlags flags{};
    MeshFileKind kind;
    MeshReadError error;
    EXPECT_TRUE(readMeshData(bytes.data(), bytes.size(), "part.3mf", mesh, flags, kind, &error)) << error.message;
    EXPECT_MESH_VALID(mesh);
    return placedColors(mesh);
}

// The mesh read from `bytes`, exported and read again.
std::string exportedAgain(const std::string& bytes) {
    Mesh mesh;
    MeshFlags flags{};
    MeshFileKind kind;
    EXPECT_TRUE(readMeshData(bytes.data(), bytes.size(), "part.3mf", mesh, flags, kind, nullptr));
    ScratchDir dir;
    std::string error;
    EXPECT_TRUE(writeThreeMf(dir.file("again.3mf"), mesh, "part", &error)) << error;
    return readFile(dir.file("again.3mf"));
}

TEST(ThreeMf, ColourGroupsReadAsFaceOrVertexColoursAndSurviveAnExport) {
    constexpr NMR::MODELMESHCOLOR_SRGB kRed{255, 0, 0, 255};
    constexpr NMR::MODELMESHCOLOR_SRGB kClear{10, 200, 30, 40};
    constexpr NMR::MODELMESHCOLOR_SRGB kBlue{0, 0, 255, 128};
    const Point o{0, 0, 0};
    const Point x{1, 0, 0};
    const Point xy{1, 1, 0};
    const Point y{0, 1, 0};
    {
        SCOPED_TRACE("one colour a triangle: face colours");
        Package package;
        package.colouredSquare({{{kRed, kRed, kRed}, {kClear, kClear, kClear}}});
        const ColorsRead first = colorsOf(package.bytes());
        EXPECT_TRUE(first.vertices.empty());
        ASSERT_EQ(first.faces.size(), 2U);
        EXPECT_EQ(first.faces[0].first, sorted({o, xy, y}));
        EXPECT_EQ(first.faces[0].second, (Rgba{10, 200, 30, 40}));
        EXPECT_EQ(first.faces[1].second, (Rgba{255, 0, 0, 255}));
        const ColorsRead again = colorsOf(exportedAgain(package.bytes()));
        EXPECT_EQ(again.faces, first.faces);
        EXPECT_TRUE(again.vertices.empty());
    }
    {
        SCOPED_TRACE("corners that differ: vertex colours");
        Package package;
        // o red, x and xy blue, y clear: the corners at each vertex agree.
        package.colouredSquare({{{kRed, kBlue, kBlue}, {kRed, kBlue, kClear}}});
        const ColorsRead first = colorsOf(package.bytes());
        EXPECT_TRUE(first.faces.empty());
        const std::vector<std::pair<Point, Rgba>> expected = {
            {o, {255, 0, 0, 255}}, {y, {10, 200, 30, 40}}, {x, {0, 0, 255, 128}}, {xy, {0, 0, 255, 128}}};
        std::vector<std::pair<Point, Rgba>> sortedExpected = expected;
        std::sort(sortedExpected.begin(), sortedExpected.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        EXPECT_EQ(first.vertices, sortedExpected);
        EXPECT_EQ(colorsOf(exportedAgain(package.bytes())).vertices, first.vertices);
    }
}

// A package written by hand around one model part: what the library's own writer never
// makes (an object colour for triangles of no colour of their own).
std::string packageAround(const std::string& model) {
    ZipPackage package;
    beginThreeMfPackage(package);
    package.begin("3D/3dmodel.model");
    package.add(model);
    std::string bytes;
    EXPECT_TRUE(package.finish([&](std::string_view piece) { bytes.append(piece); })) << package.error();
    return bytes;
}

// #00000000 is a colour like any other: the library's colour array gives the same for a
// triangle of no colour, and the reader must not take one for the other.
TEST(ThreeMf, TransparentBlackIsAColourNotTheLackOfOne) {
    constexpr Rgba kClear{0, 0, 0, 0};
    const Point o{0, 0, 0};
    const Point xy{1, 1, 0};
    const Point y{0, 1, 0};
    {
        SCOPED_TRACE("vertex colours through an export");
        Mesh tetrahedron;
        buildTetrahedron(tetrahedron);
        tetrahedron.setVertexColors({kClear, {255, 0, 0, 255}, {0, 0, 0, 255}, {9, 8, 7, 0}});
        ScratchDir dir;
        ASSERT_TRUE(writeThreeMf(dir.file("clear.3mf"), tetrahedron, "clear", nullptr));
        const ColorsRead back = colorsOf(readFile(dir.file("clear.3mf")));
        ASSERT_EQ(back.vertices.size(), 4U);
        EXPECT_EQ(back.vertices[0], (std::pair<Point, Rgba>{o, kClear}));
        EXPECT_EQ(colorsOf(exportedAgain(readFile(dir.file("clear.3mf")))).vertices, back.vertices);
    }
    {
        SCOPED_TRACE("face colours through an export");
        Mesh square;
        buildMesh(square, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
        square.setFaceColors({{0, 0, 255, 255}, kClear});
        ScratchDir dir;
        ASSERT_TRUE(writeThreeMf(dir.file("clear.3mf"), square, "clear", nullptr));
        const ColorsRead back = colorsOf(readFile(dir.file("clear.3mf")));
        ASSERT_EQ(back.faces.size(), 2U);
        EXPECT_EQ(back.faces[0].second, kClear);  // (0,0,0) (1,1,0) (0,1,0)
        EXPECT_EQ(back.faces[1].second, (Rgba{0, 0, 255, 255}));
    }
    // The object's colour goes to the triangles of none of their own; the library itself
    // leaves it out when the object names the group's first colour, here #00000000.
    for (const char* objectIndex : {"0", "1"}) {
        SCOPED_TRACE(std::string("object colour ") + objectIndex);
        const std::string model =
            std::string(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<model unit=\"millimeter\" xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\" "
                "xmlns:m=\"http://schemas.microsoft.com/3dmanufacturing/material/2015/02\"><resources>"
                "<m:colorgroup id=\"2\"><m:color color=\"#00000000\"/><m:color color=\"#FF000080\"/>"
                "<m:color color=\"#00FF00FF\"/></m:colorgroup>"
                "<object id=\"1\" type=\"model\" pid=\"2\" pindex=\"") +
            objectIndex +
            "\"><mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" z=\"0\"/>"
            "<vertex x=\"1\" y=\"1\" z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/></vertices><triangles>"
            "<triangle v1=\"0\" v2=\"1\" v3=\"2\" pid=\"2\" p1=\"2\"/><triangle v1=\"0\" v2=\"2\" v3=\"3\"/>"
            "</triangles></mesh></object></resources><build><item objectid=\"1\"/></build></model>\n";
        const ColorsRead back = colorsOf(packageAround(model));
        ASSERT_EQ(back.faces.size(), 2U);
        EXPECT_EQ(back.faces[0].first, sorted({o, xy, y}));
        EXPECT_EQ(back.faces[0].second, objectIndex[0] == '0' ? kClear : (Rgba{255, 0, 0, 128}));
        EXPECT_EQ(back.faces[1].second, (Rgba{0, 255, 0, 255}));
    }
}

TEST(ThreeMf, AnExportWithoutColoursHasNoColourGroup) {
    ScratchDir dir;
    Mesh cube;
    buildUnitCube(cube);
    cube.setFaceColors(std::vector<Rgba>(6, Rgba{1, 2, 3, 4}));
    ASSERT_TRUE(writeThreeMf(dir.file("left.3mf"), cube, "cube", nullptr, noProgress(), ColorOutput::Left));
    const ColorsRead back = colorsOf(readFile(dir.file("left.3mf")));
    EXPECT_TRUE(back.faces.empty() && back.vertices.empty());
}

// The object carries the mesh's name, whatever bytes that holds: markup is escaped, UTF-8
// kept, and what XML cannot hold (control characters, bytes of another encoding) replaced.
TEST(ThreeMf, ExportNamesTheObjectAfterTheMesh) {
    ScratchDir dir;
    Mesh tetrahedron;
    buildTetrahedron(tetrahedron);
    const std::pair<std::string, std::string> names[] = {
        {"a <b> & \"c\"", "a <b> & \"c\""},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"bad\xFF\x01name", "bad? name"},
    };
    for (const auto& [name, stored] : names) {
        std::string error;
        ASSERT_TRUE(writeThreeMf(dir.file("named.3mf"), tetrahedron, name, &error)) << error;
        EXPECT_EQ(objectName(dir.file("named.3mf")), stored);
    }
}

TEST(ThreeMf, ExportRefusesAFolderThatIsNotThere) {
    ScratchDir dir;
    Mesh cube;
    buildUnitCube(cube);
    std::string error;
    EXPECT_FALSE(writeThreeMf(dir.file("missing/cube.3mf"), cube, "cube", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tessary::test
