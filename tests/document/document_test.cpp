// The document's open, save and revert sequences, its derived values and the modified flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "document/tessary_doc.h"
#include "support/recorded_progress.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

// Four triangles that run every edge once in each direction, so the mesh is regular and closed.
// With coordinates of 0 and 1 alone, the derived values tested below are exact in floating point.
const char* kTetra = "OFF\n4 4 6\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";

TEST(MeshNameFromPath, TakesTheFileNameWithoutExtension) {
    // The cases mix both kinds of separator. Only the last dot is cut, so two.dots.off gives
    // two.dots, and a dot in a directory name is no extension: /dir.d/noext gives noext.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/cow.off", "cow"}, {"C:\\meshes\\cube.OFF", "cube"}, {"mixed/dir\\bunny.off", "bunny"},
        {"plain", "plain"},         {"two.dots.off", "two.dots"},     {"/dir.d/noext", "noext"},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(meshNameFromPath(path), name) << path;
    }
}

TEST(Document, OpensAFileAndRecordsWhatItIs) {
    ScratchDir dir;
    writeFile(dir.file("tetra.off"), kTetra);
    CTessaryDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("tetra.off"))) << doc.lastError();
    EXPECT_TRUE(doc.m_bHasMesh);
    EXPECT_TRUE(doc.m_bRegular);
    EXPECT_TRUE(doc.m_bClosed);
    EXPECT_EQ(doc.m_strMeshName, "tetra");
    EXPECT_EQ(doc.m_model.meshKind, MeshKind::Triangles);
    EXPECT_FALSE(doc.IsModified());
    // x runs from 0 to 1, so the middle of the bounds is 0.5. One vertex of the four has y = 1, so
    // the mean is 0.25.
    EXPECT_EQ(doc.boundsCenter().x, 0.5);
    EXPECT_EQ(doc.meshCentroid().y, 0.25);
    EXPECT_EQ(doc.largestExtent(), 1.0);
    EXPECT_MESH_VALID(doc.mesh());
}

TEST(Document, ABadFileLeavesAnEmptyDocumentAndAMissingOneLeavesItAlone) {
    ScratchDir dir;
    writeFile(dir.file("tetra.off"), kTetra);
    // The header promises three vertices and a face but the data ends after one vertex, so this
    // file can be opened and fails only while it is read.
    writeFile(dir.file("bad.off"), "OFF\n3 1 0\n0 0 0\n");
    CTessaryDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("tetra.off")));

    // Set by hand, so that the checks below can tell whether a failed open touched the flag.
    doc.SetModifiedFlag(true);

    // A path that cannot be opened fails before the document is given up: mesh, path and modified
    // flag must all survive.
    EXPECT_FALSE(doc.OnOpenDocument(dir.file("missing.off")));
    EXPECT_TRUE(doc.m_bHasMesh) << "an unopenable file must not empty the document";
    EXPECT_EQ(doc.mesh().vertexCount(), 4);
    EXPECT_EQ(doc.GetPathName(), dir.file("tetra.off"));
    EXPECT_TRUE(doc.IsModified());
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // wording of the reason free.
    EXPECT_EQ(doc.lastError().rfind("Cannot open " + dir.file("missing.off") + ": ", 0), 0u) << doc.lastError();

    // Here the file does open, and the old mesh is gone by the time the reading fails. The
    // document has to end up consistently empty, with no path, title or change left over from the
    // tetrahedron.
    EXPECT_FALSE(doc.OnOpenDocument(dir.file("bad.off")));
    EXPECT_EQ(doc.lastError(), "Cannot open " + dir.file("bad.off") + ": " + doc.lastReadError());
    EXPECT_NE(doc.lastReadError(), "");
    EXPECT_FALSE(doc.m_bHasMesh);
    EXPECT_TRUE(doc.mesh().isEmpty());
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.canRevert());
}

TEST(Document, ReadsTheFileItsArchiveHasOpenNotWhatThePathNamesLater) {
    ScratchDir dir;
    writeFile(dir.file("mesh.off"), kTetra);
    writeFile(dir.file("square.obj"), "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    CFile file;
    // The open handle stays with the tetrahedron's data after the rename below, as POSIX systems
    // have it.
    ASSERT_TRUE(file.openForReading(dir.file("mesh.off"))) << file.error();
    // Another file takes the name while the first is open.
    ASSERT_EQ(std::rename(dir.file("square.obj").c_str(), dir.file("mesh.off").c_str()), 0);

    CTessaryDoc doc;
    CArchive ar(file, CArchive::load);
    // The document must read through the archive's handle. Opening the path again would find OBJ
    // text under an .off name.
    doc.Serialize(ar);
    EXPECT_EQ(doc.mesh().vertexCount(), 4);
    // Both files have four vertices, so the count alone could not tell them apart; the kind does,
    // since the square is a quad.
    EXPECT_EQ(doc.m_model.meshKind, MeshKind::Triangles);
    EXPECT_EQ(doc.m_strMeshName, "mesh");
    EXPECT_MESH_VALID(doc.mesh());
}

// File > Open reads aside, then moves the read in; the framework's open does both at once.
TEST(Document, AFileReadAsideMovesInAsTheFrameworkWouldOpenIt) {
    ScratchDir dir;
    writeFile(dir.file("tetra.off"), kTetra);
    writeFile(dir.file("square.obj"), "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    CTessaryDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("tetra.off")));
    ASSERT_TRUE(doc.perturb(0.5));  // modified, with history
    doc.m_model.setFlag(ShowPoints, true);

    // readFile needs no document: the result, or its error, is complete before openFile changes
    // anything. openFile takes it by move, so opened is not to be used afterwards.
    OpenedFile opened = CTessaryDoc::readFile(dir.file("square.obj"));
    ASSERT_TRUE(opened.read) << opened.error;
    doc.openFile(std::move(opened));
    CTessaryDoc framework;
    ASSERT_TRUE(framework.OnOpenDocument(dir.file("square.obj")));
    // One list of expectations for both ways in. For doc it also shows that the earlier perturb
    // left neither a modified flag nor an undo step behind.
    for (CTessaryDoc* d : {&doc, &framework}) {
        EXPECT_EQ(d->GetPathName(), dir.file("square.obj"));
        EXPECT_EQ(d->GetTitle(), "square.obj");
        EXPECT_EQ(d->m_strMeshName, "square");
        EXPECT_EQ(d->m_fileFormat, MeshFileFormat::Obj);
        EXPECT_EQ(d->m_model.meshKind, MeshKind::Quads);
        EXPECT_EQ(d->mesh().vertexCount(), 4);
        EXPECT_FALSE(d->IsModified());
        EXPECT_FALSE(d->canUndo());
        EXPECT_MESH_VALID(d->mesh());
    }
    EXPECT_TRUE(doc.m_model.hasFlag(ShowPoints)) << "the display settings stay the window's";
    EXPECT_TRUE(doc.m_model.mesh.position(VertexId(2)) == framework.mesh().position(VertexId(2)));
    // Revert goes back to the new file.
    ASSERT_TRUE(doc.perturb(0.5));
    ASSERT_TRUE(doc.revert()) << doc.lastError();
    // Vertex 2 is written as 1 1 0 in square.obj, so the exact comparison holds once reread
    // positions have replaced the perturbed ones.
    EXPECT_EQ(doc.mesh().position(VertexId(2)).y, 1.0);
}

TEST(Document, AFileReadAsideThatFailsSaysWhatTheFrameworkSays) {
    ScratchDir dir;
    writeFile(dir.file("bad.off"), "OFF\n3 1 0\n0 0 0\n");
    writeFile(dir.file("tetra.off"), kTetra);
    // One name for each stage of failure: missing.off fails on opening, bad.off on reading.
    // Neither may be reported as a cancellation.
    for (const char* name : {"missing.off", "bad.off"}) {
        const OpenedFile opened = CTessaryDoc::readFile(dir.file(name));
        EXPECT_FALSE(opened.read) << name;
        EXPECT_FALSE(opened.cancelled) << name;
        CTessaryDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(dir.file(name)));
        EXPECT_EQ(opened.failureText(), doc.lastError()) << name;
    }
    test::RecordedProgress cancel(0.0);
    // The file is a good one, so only the cancellation can make read false, and no partial mesh
    // may be handed over.
    const OpenedFile stopped = CTessaryDoc::readFile(dir.file("tetra.off"), cancel);
    EXPECT_FALSE(stopped.read);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.mesh.isEmpty());
}

// Counts what the document asks of the wait cursor, and whether it was showing at the time
// a nested begin would have made a second one.
class CountingWaitIndicator final : public WaitIndicator {
public:
    void begin() override {
        ++begun;
        ++showing;
        // Taken after the increment, so a begin inside another begin leaves 2 here even when both
        // are ended properly.
        deepest = std::max(deepest, showing);
    }
    void end() override {
        ++ended;
        --showing;
    }
    int begun = 0;
    int ended = 0;
    int showing = 0;
    int deepest = 0;
};

TEST(Document, LongCommandsShowTheWaitIndicatorOnceAndRefusedOnesNot) {
    ScratchDir dir;
    writeFile(dir.file("tetra.off"), kTetra);
    CTessaryDoc doc;
    CountingWaitIndicator wait;
    doc.setWaitIndicator(&wait);
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("tetra.off")));
    // Opening may have used the indicator too. Assigning in place clears the counts while the
    // pointer held by the document stays good.
    wait = CountingWaitIndicator{};

    // The commands run in this order on one mesh. The face count is read when decimate runs, not
    // when the table is built: Loop has made 16 faces of 4 by then, so the target is 8.
    const std::pair<const char*, std::function<bool()>> commands[] = {
        {"subdivide", [&] { return doc.subdivide(SubdivisionScheme::Loop); }},
        {"perturb", [&] { return doc.perturb(0.01); }},
        {"decimate", [&] { return doc.decimate(doc.mesh().faceCount() / 2); }},
        {"save", [&] { return doc.OnSaveDocument(dir.file("out.off")); }},
    };
    for (const auto& [name, run] : commands) {
        const int before = wait.begun;
        ASSERT_TRUE(run()) << name;
        EXPECT_EQ(wait.begun, before + 1) << name;
        EXPECT_EQ(wait.ended, wait.begun) << name << ": the cursor must be hidden again";
        EXPECT_MESH_VALID(doc.mesh());
    }
    EXPECT_EQ(wait.deepest, 1);

    // Already triangles: refused before any work, so no cursor.
    const int before = wait.begun;
    // Decimation leaves triangles, so there is nothing to tessellate.
    EXPECT_FALSE(doc.tessellate());
    EXPECT_EQ(wait.begun, before);
}

TEST(Document, SavesOffWhenFlatAndNoffWhenSmooth) {
    ScratchDir dir;
    writeFile(dir.file("tetra.off"), kTetra);
    CTessaryDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("tetra.off")));
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.DoSave(dir.file("flat.off")));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(readFile(dir.file("flat.off")).substr(0, 4), "OFF\n");

    // A display flag decides the format written: smooth shading saves the vertex normals, which is
    // what the N in NOFF announces.
    doc.m_model.setFlag(FlatShading, false);
    ASSERT_TRUE(doc.DoSave(dir.file("smooth.off")));
    EXPECT_EQ(readFile(dir.file("smooth.off")).substr(0, 5), "NOFF\n");
    CTessaryDoc again;
    ASSERT_TRUE(again.OnOpenDocument(dir.file("smooth.off")));
    EXPECT_EQ(again.mesh().faceCount(), 4);
}

TEST(Document, AFailedSaveKeepsTheDocumentModified) {
    ScratchDir dir;
    writeFile(dir.file("tetra.off"), kTetra);
    CTessaryDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("tetra.off")));
    doc.SetModifiedFlag(true);
    // The directories do not exist, so the file cannot be created. Clearing the flag before the
    // write has succeeded would pass off unsaved changes as saved.
    EXPECT_FALSE(doc.DoSave(dir.file("no/such/dir/x.off")));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.lastError().empty());
}

TEST(Document, RevertRereadsAndKeepsTheMeshWhenTheFileIsGone) {
    ScratchDir dir;
    const std::string path = dir.file("tetra.off");
    writeFile(path, kTetra);
    CTessaryDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_FALSE(doc.canRevert()) << "nothing to revert before a change";
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.canRevert());
    ASSERT_TRUE(doc.revert());
    EXPECT_FALSE(doc.IsModified());

    doc.SetModifiedFlag(true);
    // The file still exists but no longer holds a mesh. Unlike a failed open, a failed revert must
    // keep the mesh, so the reading has to succeed before anything is replaced.
    writeFile(path, "not a mesh");
    EXPECT_FALSE(doc.revert());
    EXPECT_TRUE(doc.m_bHasMesh);
    EXPECT_EQ(doc.mesh().faceCount(), 4);
    EXPECT_FALSE(doc.lastError().empty());
    EXPECT_MESH_VALID(doc.mesh());
}

TEST(Document, RefusesExportsItCannotMake) {
    ScratchDir dir;
    CTessaryDoc empty;
    EXPECT_EQ(empty.meshExportRefusal(), Refusal::NoMesh);
    EXPECT_EQ(empty.stlExportRefusal(), Refusal::NoMesh);
    writeFile(dir.file("quad.off"), "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n");
    CTessaryDoc quad;
    ASSERT_TRUE(quad.OnOpenDocument(dir.file("quad.off")));
    // STL stores triangles only, so a single quad rules it out while the other mesh export stays
    // available.
    EXPECT_EQ(quad.stlExportRefusal(), Refusal::NotTriangles);
    EXPECT_EQ(quad.meshExportRefusal(), Refusal::None);
}

TEST(Document, OpensOtherFormatsAndRevertsFromThem) {
    ScratchDir dir;
    writeFile(dir.file("square.obj"), "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    CTessaryDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("square.obj"))) << doc.lastError();
    EXPECT_EQ(doc.m_fileFormat, MeshFileFormat::Obj);
    EXPECT_EQ(doc.m_strMeshName, "square");
    EXPECT_EQ(doc.m_model.meshKind, MeshKind::Quads);
    EXPECT_FALSE(doc.m_bClosed);
    ASSERT_TRUE(doc.perturb(0.5));
    ASSERT_TRUE(doc.revert()) << doc.lastError();
    // Revert has to read square.obj as OBJ again; the exact 0.0 is the value in the file, without
    // the perturbation.
    EXPECT_EQ(doc.mesh().position(VertexId(0)).x, 0.0);  // the first vertex read
    EXPECT_MESH_VALID(doc.mesh());

    // Saving makes the document an OFF document of the new file.
    ASSERT_TRUE(doc.DoSave(dir.file("square.off")));
    EXPECT_EQ(doc.m_fileFormat, MeshFileFormat::Off);
    // The save went to a new file and the OBJ it came from is untouched.
    EXPECT_EQ(readFile(dir.file("square.obj")).substr(0, 2), "v ");
}

}  // namespace
}  // namespace tessary::test
