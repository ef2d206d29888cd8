// Scene files from strangers: the files a scene names are read only beneath its own folder,
// and the importer's process ends at a cancel, at its time limit and with its parent.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "io/scene_reader.h"
#include "support/child_process.h"
#include "support/recorded_progress.h"
#include "support/test_support.h"

namespace tessary {
namespace {

using test::ScratchDir;

// One triangle whose 36 bytes of positions are the buffer `uri`.
std::string triangleGltf(const std::string& uri) {
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"buffers":[{"byteLength":36,"uri":")" +
           uri +
           R"("}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}]})";
}

std::string triangleBuffer() {
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    return std::string(reinterpret_cast<const char*>(p), sizeof p);
}

// A quad with an image beside it that the scene names but the importer need not read.
std::string quadColladaNaming(const std::string& image) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<library_images><image id=\"i\"><init_from>" +
           image +
           "</init_from></image></library_images>\n"
           "<library_geometries><geometry id=\"g\"><mesh>\n"
           "<source id=\"p\"><float_array id=\"pa\" count=\"12\">0 0 0 1 0 0 1 1 0 0 1 0</float_array>\n"
           "<technique_common><accessor source=\"#pa\" count=\"4\" stride=\"3\"><param name=\"X\" type=\"float\"/>"
           "<param name=\"Y\" type=\"float\"/><param name=\"Z\" "
           "type=\"float\"/></accessor></technique_common></source>\n"
           "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>\n"
           "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><vcount>4</vcount><p>0 1 2 "
           "3</p>"
           "</polylist>\n</mesh></geometry></library_geometries>\n"
           "<library_visual_scenes><visual_scene id=\"s\"><node id=\"n\"><instance_geometry url=\"#g\"/></node>"
           "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#s\"/></scene>\n</COLLADA>\n";
}

struct Imported {
    bool ok = false;
    std::size_t faces = 0;
    std::string message;
};

Imported importFile(const std::string& path, const std::string& bytes) {
    test::writeFile(path, bytes);
    IndexedPolygons polygons;
    MeshReadError error;
    Imported r;
    r.ok = readSceneData(bytes.data(), bytes.size(), path, polygons, &error);
    r.faces = r.ok ? polygons.faceCount() : 0;
    r.message = error.message;
    return r;
}

// The scene's folder holds good buffers, links and things that are no file; `outside` holds
// a valid buffer that no scene may read, watched for every open and read.
class SceneFolders : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeFile(outside("secret.bin"), triangleBuffer());
        test::writeFile(outside("only-here.bin"), triangleBuffer());
        ASSERT_EQ(mkdir(scene("sub").c_str(), 0700), 0);
        test::writeFile(scene("beside.bin"), triangleBuffer());
        test::writeFile(scene("sub/below.bin"), triangleBuffer());
        ASSERT_EQ(symlink("sub/below.bin", scene("link-in.bin").c_str()), 0);
        ASSERT_EQ(symlink("../outside/secret.bin", scene("link-out.bin").c_str()), 0);
        ASSERT_EQ(symlink(outside("secret.bin").c_str(), scene("link-absolute.bin").c_str()), 0);
        ASSERT_EQ(symlink("/dev/zero", scene("link-device.bin").c_str()), 0);
        ASSERT_EQ(mkfifo(scene("fifo.bin").c_str(), 0600), 0);
        watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch_, 0);
        ASSERT_GE(inotify_add_watch(watch_, outsideDir().c_str(), IN_OPEN | IN_ACCESS), 0);
    }
    void TearDown() override { close(watch_); }

    std::string outsideDir() const { return root_.file("outside"); }
    std::string outside(const std::string& name) const { return outsideDir() + "/" + name; }
    std::string scene(const std::string& name) const { return root_.file("scene") + "/" + name; }
    // Opens or reads of the outside folder since the watch began.
    int outsideEvents() const {
        alignas(inotify_event) char buffer[4096];
        int events = 0;
        for (ssize_t n; (n = read(watch_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                ++events;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return events;
    }

private:
    ScratchDir root_;
    bool made_ = [this] {
        return mkdir(root_.file("outside").c_str(), 0700) == 0 && mkdir(root_.file("scene").c_str(), 0700) == 0;
    }();
    int watch_ = -1;
};

TEST_F(SceneFolders, ReferencesResolveOnlyBeneathTheScenesFolder) {
    struct Case {
        std::string uri;
        const char* refusal;  // nullptr: read
    };
    const Case cases[] = {
        {"beside.bin", nullptr},
        {"sub/below.bin", nullptr},
        {"link-in.bin", nullptr},
        {"../outside/secret.bin", "leads outside the scene's folder"},
        {"sub/../../outside/secret.bin", "leads outside the scene's folder"},
        {outside("secret.bin"), "leads outside the scene's folder"},
        {"link-out.bin", "leads outside the scene's folder"},
        {"link-absolute.bin", "leads outside the scene's folder"},
        {"link-device.bin", "leads outside the scene's folder"},
        {"/dev/zero", "leads outside the scene's folder"},
        {"/proc/self/environ", "leads outside the scene's folder"},
        {"fifo.bin", "is not a regular file"},  // refused at once: nothing waits for a writer
        {"sub", "is not a regular file"},
        {"only-here.bin", "cannot be opened"},  // in the current folder, not the scene's
    };
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(outsideDir().c_str()), 0);
    outsideEvents();  // the change of folder is no read
    for (const Case& c : cases) {
        const Imported r = importFile(scene("t.gltf"), triangleGltf(c.uri));
        if (c.refusal == nullptr) {
            EXPECT_TRUE(r.ok && r.faces == 1) << c.uri << ": " << r.message;
            continue;
        }
        EXPECT_FALSE(r.ok) << c.uri;
        EXPECT_NE(r.message.find("its reference \"" + c.uri + "\" " + c.refusal), std::string::npos)
            << c.uri << ": " << r.message;
    }
    // A scene opened through a link reads beside the file itself, not beside the link.
    const std::string linked = triangleGltf("beside.bin");
    test::writeFile(scene("linked.gltf"), linked);
    ASSERT_EQ(symlink("../scene/linked.gltf", outside("linked.gltf").c_str()), 0);
    IndexedPolygons polygons;
    MeshReadError error;
    EXPECT_TRUE(readSceneData(linked.data(), linked.size(), outside("linked.gltf"), polygons, &error)) << error.message;
    // A Collada file names its images; they are not followed either.
    const Imported collada = importFile(scene("q.dae"), quadColladaNaming("../outside/secret.bin"));
    EXPECT_TRUE(collada.ok && collada.faces == 1) << collada.message;
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(outsideEvents(), 0) << "a file outside the scene's folder was opened";
}

TEST(SceneReader, ASceneOfPointsAndLinesHoldsNoSurface) {
    ScratchDir dir;
    // The same three points, drawn as points (mode 0) and as a line strip (mode 3).
    for (const char* mode : {"0", "3"}) {
        std::string gltf =
            triangleGltf("data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA");
        gltf.replace(gltf.find("\"attributes\""), 0, std::string("\"mode\":") + mode + ",");
        const Imported r = importFile(dir.file("p.gltf"), gltf);
        EXPECT_FALSE(r.ok) << mode;
        EXPECT_EQ(r.message, "the scene holds no surface (no faces of three or more corners)") << mode;
    }
}

// Vertex colours come back from the importer's process: fractions of one (floats, or glTF's
// normalised bytes) rounded to bytes; where a face's corners agree on every face, the faces'
// colours, a part without colours white; where welded corners differ, the first one's.
TEST(SceneReader, VertexColoursBecomeFaceOrVertexColours) {
    ScratchDir dir;
    constexpr Rgba kWhite{};
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Rgba> vertexColors;
        std::vector<Rgba> faceColors;
    };
    const Case cases[] = {
        // Two triangles of split corners; (0,0,0) is red in the first and blue in the second.
        {"colored-square.gltf",
         test::readFile(std::string(TESSARY_TEST_DATA_DIR) + "/colored-square.gltf"),
         {{255, 0, 0, 255}, {0, 128, 0, 255}, {51, 102, 153, 204}, {85, 0, 0, 0}},
         {}},
        {"bytes.gltf",
         "{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0, \"scenes\": [{\"nodes\": [0]}], \"nodes\": [{\"mesh\": "
         "0}], \"meshes\": [{\"primitives\": [{\"attributes\": {\"POSITION\": 0, \"COLOR_0\": 1}}]}], \"accessors\": "
         "[{\"bufferView\": 0, \"componentType\": 5126, \"count\": 3, \"type\": \"VEC3\", \"min\": [0, 0, 0], \"max\": "
         "[1, 1, 0]}, {\"bufferView\": 1, \"componentType\": 5121, \"normalized\": true, \"count\": 3, \"type\": "
         "\"VEC4\"}], \"bufferViews\": [{\"buffer\": 0, \"byteOffset\": 0, \"byteLength\": 36}, {\"buffer\": 0, "
         "\"byteOffset\": 36, \"byteLength\": 12}], \"buffers\": [{\"byteLength\": 48, \"uri\": "
         "\"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA/wAA/wCAAP8KFB4o\"}]}",
         {{255, 0, 0, 255}, {0, 128, 0, 255}, {10, 20, 30, 40}},
         {}},
        // A quad of a red and a half-green, quarter-opaque triangle, and a triangle of no colour
        // (which the importer puts first).
        {"faces.dae",
         R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<library_geometries>
<geometry id="a"><mesh>
<source id="ap"><float_array id="apa" count="12">0 0 0 1 0 0 1 1 0 0 1 0</float_array>
<technique_common><accessor source="#apa" count="4" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
<source id="ac"><float_array id="aca" count="8">1 0 0 1 0 0.5 0 0.25</float_array>
<technique_common><accessor source="#aca" count="2" stride="4"><param name="R" type="float"/><param name="G" type="float"/><param name="B" type="float"/><param name="A" type="float"/></accessor></technique_common></source>
<vertices id="av"><input semantic="POSITION" source="#ap"/></vertices>
<triangles count="2"><input semantic="VERTEX" source="#av" offset="0"/><input semantic="COLOR" source="#ac" offset="1"/><p>0 0 1 0 2 0 0 1 2 1 3 1</p></triangles>
</mesh></geometry>
<geometry id="b"><mesh>
<source id="bp"><float_array id="bpa" count="9">5 0 0 6 0 0 5 1 0</float_array>
<technique_common><accessor source="#bpa" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
<vertices id="bv"><input semantic="POSITION" source="#bp"/></vertices>
<triangles count="1"><input semantic="VERTEX" source="#bv" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry>
</library_geometries>
<library_visual_scenes><visual_scene id="s"><node id="n"><instance_geometry url="#a"/><instance_geometry url="#b"/></node></visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)",
         {},
         {kWhite, {255, 0, 0, 255}, {0, 128, 0, 64}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(dir.file(c.name), c.bytes);
        IndexedPolygons polygons;
        MeshReadError error;
        ASSERT_TRUE(readSceneData(c.bytes.data(), c.bytes.size(), dir.file(c.name), polygons, &error)) << error.message;
        EXPECT_EQ(polygons.vertexColors, c.vertexColors);
        EXPECT_EQ(polygons.faceColors, c.faceColors);
        IndexedPolygons here;
        ASSERT_TRUE(importSceneInThisProcess(c.bytes.data(), c.bytes.size(), dir.file(c.name), here, &error));
        EXPECT_EQ(here.vertexColors, polygons.vertexColors);
        EXPECT_EQ(here.faceColors, polygons.faceColors);
    }
}

// A few hundred bytes of Collada that ask for 480 MB of floats: more than a mesh of that
// file could ever need, so the importer's limit stops it long before the machine's memory.
TEST(SceneReader, ACountFarBeyondTheFilesSizeIsRefusedForWantOfMemory) {
    if (!test::kCanLimitAddressSpace) {
        GTEST_SKIP() << "no address-space limit under the sanitizers";
    }
    ScratchDir dir;
    std::string lie = quadColladaNaming("beside.png");
    lie.replace(lie.find("count=\"12\""), 10, "count=\"120000000\"");
    const Imported r = importFile(dir.file("lie.dae"), lie);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("more memory than Tessary allows an imported file"), std::string::npos) << r.message;
}

// --- the importer's process ---

bool processGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

class StalledImport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe(report_), 0);
        path_ = dir_.file("t.gltf");
        bytes_ = triangleGltf("beside.bin");
        test::writeFile(path_, bytes_);
    }
    void TearDown() override {
        setSceneImportTrials({});
        close(report_[0]);
        close(report_[1]);
    }
    pid_t importerPid() const {
        pid_t pid = 0;
        return read(report_[0], &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid) ? pid : 0;
    }
    bool import(MeshReadError& error, const Progress* progress = nullptr) const {
        IndexedPolygons polygons;
        return readSceneData(bytes_.data(), bytes_.size(), path_, polygons, &error, progress);
    }

    ScratchDir dir_;
    int report_[2] = {-1, -1};
    std::string path_;
    std::string bytes_;
};

TEST_F(StalledImport, ACancelEndsTheImporterAtOnce) {
    setSceneImportTrials({report_[1], 0, 0});
    test::RecordedProgress progress;
    pid_t importer = 0;
    std::thread canceller([&] {
        importer = importerPid();
        progress.requestCancel();
    });
    MeshReadError error;
    EXPECT_THROW(import(error, &progress), OperationCancelled);
    canceller.join();
    ASSERT_GT(importer, 0);
    EXPECT_TRUE(processGone(importer)) << "the importer was left running";
}

TEST_F(StalledImport, AnImporterPastItsTimeLimitIsEndedAndTheFileRefused) {
    setSceneImportTrials({report_[1], 1.0, 0});
    MeshReadError error;
    EXPECT_FALSE(import(error));
    EXPECT_EQ(error.message,
              "the scene importer took longer than 1 s on this file: it is damaged or not a scene it can read");
    const pid_t importer = importerPid();
    ASSERT_GT(importer, 0);
    EXPECT_TRUE(processGone(importer));
}

// The process that started the import is killed outright: the importer goes with it, instead
// of waiting on under PID 1. (This test's child adopts it, so that it can wait for its end.)
TEST_F(StalledImport, TheImporterEndsWithItsParent) {
    const int status = test::runInChild(
        [&] {
            prctl(PR_SET_CHILD_SUBREAPER, 1);
            const pid_t parent = fork();
            if (parent == 0) {
                setSceneImportTrials({report_[1], 0, 0});
                MeshReadError error;
                import(error);
                _exit(0);
            }
            const pid_t importer = importerPid();
            kill(parent, SIGKILL);
            waitpid(parent, nullptr, 0);
            int ended = 0;
            if (importer <= 0 || waitpid(importer, &ended, 0) != importer) {
                return 10;
            }
            return WIFSIGNALED(ended) && WTERMSIG(ended) == SIGKILL ? 0 : 11;
        },
        0, 20);
    EXPECT_EQ(status, 0) << "142: the importer outlived its parent";
}

}  // namespace
}  // namespace tessary
