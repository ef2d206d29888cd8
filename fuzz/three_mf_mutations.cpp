// A mutation run over 3MF packages, run by hand: damaged copies of the packages given (bytes
// flipped, cut short, the ZIP directory and the model's XML broken) and hostile packages made
// from scratch (deep or cyclic components, a fan of components that multiplies, enormous
// transforms, a model that inflates to gigabytes) go to the 3MF reader one by one, each in a
// process of its own, so that a crash, a hang or a huge allocation is seen and counted. The
// inputs that show one are kept in the output folder.
//
//   three_mf_mutations [--isolated] [--mutations-only] [--keep-hostile] OUTPUT_FOLDER CASES SEED PACKAGE.3mf...
//
// Without --isolated the library runs in the reading process, as the fuzz target sees it;
// with it, through the reader the program uses. --mutations-only leaves out the hostile
// packages (for runs side by side with other seeds); --keep-hostile writes every one of them
// to the output folder, to seed further runs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "io/three_mf_package.h"
#include "io/three_mf_reader.h"
#include "io/zip_package.h"
#include "mesh/progress.h"

namespace {

using namespace tessary;

// Beyond the child's own time limit for these sizes, so that through it a hang is its refusal.
double hangSeconds(bool isolated) {
    return isolated ? 120 : 20;
}
constexpr long kHugeKiB = 1L << 20;  // a peak above 1 GiB resident is counted as huge

// The file is read in pieces of 64 KiB and joined. A path that cannot be opened gives an empty
// string, just as an empty file does, so the caller cannot tell the two apart.
std::string fileBytes(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
            bytes.append(buffer, n);
        }
        std::fclose(f);
    }
    return bytes;
}

// Puts a little-endian number together from its highest byte down: the bytes 50 4b 03 04 become
// 0x04, 0x0403, 0x04034b and at last 0x04034b50, the signature modelOf looks for. The cast to
// unsigned char keeps a byte of 0x80 or more from spreading its sign over the upper bits. The
// caller makes sure that four bytes are there.
std::uint32_t le32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) {
        v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(k)]);
    }
    return v;
}
std::uint16_t le16(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

// The model part of a package written by our own writer (local headers carry the sizes).
std::string modelOf(const std::string& zip) {
    // A local header has 30 fixed bytes, followed by the name, the extra field and the packed
    // data. With a name of 16 bytes, no extra field and 500 packed bytes, the data starts 46 bytes
    // after the header and the next header 546 bytes after it. The walk ends at the first bytes
    // with another signature, as the central directory has. Without a model part the result is
    // empty, which mutate takes as nothing to edit.
    for (std::size_t at = 0; at + 30 <= zip.size() && le32(zip, at) == 0x04034b50;) {
        const std::uint32_t packed = le32(zip, at + 18);
        const std::uint32_t size = le32(zip, at + 22);
        const std::uint16_t nameLength = le16(zip, at + 26);
        const std::uint16_t extra = le16(zip, at + 28);
        const std::string name = zip.substr(at + 30, nameLength);
        const std::size_t data = at + 30 + nameLength + extra;
        if (name == "3D/3dmodel.model") {
            std::string out(size, '\0');
            z_stream z{};
            // The -15 asks zlib for a raw deflate stream with the largest window, because a ZIP
            // entry has neither the zlib header nor its checksum. The output string already has
            // the full size from the header, so a single call with Z_FINISH does the work.
            inflateInit2(&z, -15);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = size;
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
            return out;
        }
        at = data + packed;
    }
    return {};
}

// Wraps a model text into a complete archive, so that whatever is wrong with the text, the ZIP
// layer around it is well formed and the reader gets as far as the XML. The writer hands the
// archive out in pieces, which are joined in the order they come.
std::string packageAround(const std::string& model) {
    ZipPackage package;
    beginThreeMfPackage(package);
    package.begin("3D/3dmodel.model");
    package.add(model);
    std::string bytes;
    package.finish([&](std::string_view piece) { bytes.append(piece); });
    return bytes;
}

// Opens the model and its resources elements and leaves both open: withBuild closes them. Only the
// core namespace is declared here, so the packages below that use material or production elements
// write a head of their own.
const char* const kModelHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" "
    "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\"><resources>";
const char* const kTriangleObject =
    "<object id=\"1\" type=\"model\"><mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" "
    "z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/></vertices><triangles><triangle v1=\"0\" v2=\"1\" "
    "v3=\"2\"/></triangles></mesh></object>";

// Builds an object made only of components, one for each id in parts; an id given twice gives two
// components. The transform, when there is one, is put on each of them. Nothing checks that the
// ids exist, which the cyclic packages rely on.
std::string componentsObject(int id, const std::vector<int>& parts, const char* transform = nullptr) {
    std::string s = "<object id=\"" + std::to_string(id) + "\" type=\"model\"><components>";
    for (const int p : parts) {
        s += "<component objectid=\"" + std::to_string(p) + "\"";
        if (transform != nullptr) {
            s += std::string(" transform=\"") + transform + "\"";
        }
        s += "/>";
    }
    return s + "</components></object>";
}

// Completes a model: the head, the resources given, and a build section with a single item that
// names the object to be read. The transform here belongs to the item and comes on top of those
// the components carry.
std::string withBuild(const std::string& resources, int item, const char* transform = nullptr) {
    std::string s = kModelHead + resources + "</resources><build><item objectid=\"" + std::to_string(item) + "\"";
    if (transform != nullptr) {
        s += std::string(" transform=\"") + transform + "\"";
    }
    return s + "/></build></model>\n";
}

// Packages no seed turns into by chance, each for one way a reader can be led astray.
std::map<std::string, std::string> hostilePackages() {
    // The names are printed, and with .3mf added they are the file names of kept packages, so they
    // must hold no slash. They must not begin with "case-" either, since record tells the mutated
    // inputs by that. The map hands the packages out sorted by name, not in the order they are
    // added here.
    std::map<std::string, std::string> out;
    out["self-component"] = packageAround(withBuild(componentsObject(2, {2}), 2));
    out["component-cycle"] =
        packageAround(withBuild(std::string(kTriangleObject) + componentsObject(2, {3}) + componentsObject(3, {2}), 2));
    // Object 1 is the triangle and each later object names the one before it, so a depth of 5000
    // puts 4999 component objects between the build item and the triangle. A reader that follows
    // components by recursion needs one more level of its stack for each.
    for (const int depth : {100, 5000, 100000}) {
        std::string chain = kTriangleObject;
        for (int d = 2; d <= depth; ++d) {
            chain += componentsObject(d, {d - 1});
        }
        out["component-chain-" + std::to_string(depth)] = packageAround(withBuild(chain, depth));
    }
    // Each level holds the one below twice: 2^40 triangles from a few kilobytes.
    std::string fan = kTriangleObject;
    // Objects 2 to 41 are 40 levels: object 2 stands for 2 triangles, object 3 for 4, and object
    // 41 for 2^40. The last three numbers of the transform are the translation, so each level also
    // shifts its content by 1 along x.
    for (int d = 2; d <= 41; ++d) {
        fan += componentsObject(d, {d - 1, d - 1}, "1 0 0 0 1 0 0 0 1 1 0 0");
    }
    out["component-fan-2^40"] = packageAround(withBuild(fan, 41));
    // Each transform goes on the component and again on the build item, so the two are multiplied.
    // Scales of 1e38 then give 1e76, beyond a float but within a double, while 1e300 gives 1e600,
    // beyond a double too. The all-zero matrix flattens the triangle to a point.
    for (const char* t : {"1e38 0 0 0 1e38 0 0 0 1e38 1e38 1e38 1e38", "1e300 0 0 0 1 0 0 0 1 0 0 0",
                          "nan 0 0 0 1 0 0 0 1 0 0 0", "inf 0 0 0 1 0 0 0 1 0 0 0", "0 0 0 0 0 0 0 0 0 0 0 0"}) {
        out[std::string("transform-") + t] =
            packageAround(withBuild(std::string(kTriangleObject) + componentsObject(2, {1}, t), 2, t));
    }
    // Deeply nested elements the model does not know.
    std::string deep = kModelHead + std::string(kTriangleObject);
    // The elements are opened and never closed, and the text ends there, so the reader meets the
    // end of its input with 200000 elements still open.
    for (int d = 0; d < 200000; ++d) {
        deep += "<x>";
    }
    out["xml-depth-200000"] = packageAround(deep);
    // A model part that inflates to about a gigabyte of white space inside a valid model.
    out["inflates-1g"] = packageAround(withBuild(std::string(kTriangleObject) + std::string(1u << 30, ' '), 1));
    // Many vertices named by one triangle far beyond them.
    out["index-beyond"] = packageAround(
        withBuild("<object id=\"1\" type=\"model\"><mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/></vertices>"
                  "<triangles><triangle v1=\"0\" v2=\"4294967295\" v3=\"2147483648\"/></triangles></mesh></object>",
                  1));
    // Properties that name what is not there, or the wrong kind of resource.
    const char* const kMaterials =
        "<basematerials id=\"5\"><base name=\"a\" displaycolor=\"#FF0000\"/></basematerials>"
        "<m:colorgroup id=\"6\"><m:color color=\"#00FF00\"/></m:colorgroup>"
        "<m:texture2d id=\"7\" path=\"/3D/Textures/none.png\" contenttype=\"image/png\"/>"
        "<m:texture2dgroup id=\"8\" texid=\"7\"><m:tex2coord u=\"0\" v=\"0\"/></m:texture2dgroup>";
    // The groups above are small: 5 has one base material, 6 one colour and 8 one texture
    // coordinate, so any index but 0 lies beyond them. Id 99 does not exist, and id 1 is the
    // object itself, a resource but not a property group.
    const std::pair<const char*, const char*> properties[] = {
        {"property-index-beyond", "pid=\"6\" p1=\"4294967295\" p2=\"7\" p3=\"1000000\""},
        {"property-missing-group", "pid=\"99\" p1=\"0\""},
        {"property-of-the-object", "pid=\"1\" p1=\"0\""},
        {"property-base-beyond", "pid=\"5\" p1=\"3\""},
        {"property-texture-missing", "pid=\"8\" p1=\"0\" p2=\"5\" p3=\"0\""},
    };
    for (const auto& [name, attributes] : properties) {
        // The attributes go on the object and on its triangle alike, so the lookup is met both as
        // the object's default and as the triangle's own property. The head is written out here
        // because the material elements need the m namespace.
        const std::string model =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" "
            "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\" "
            "xmlns:m=\"http://schemas.microsoft.com/3dmanufacturing/material/2015/02\"><resources>" +
            std::string(kMaterials) + "<object id=\"1\" type=\"model\" " + attributes +
            "><mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" z=\"0\"/>"
            "<vertex x=\"0\" y=\"1\" z=\"0\"/></vertices><triangles><triangle v1=\"0\" v2=\"1\" v3=\"2\" " +
            attributes + "/></triangles></mesh></object></resources><build><item objectid=\"1\"/></build></model>\n";
        out[name] = packageAround(model);
    }
    // Components in another model part of the package, each naming the other.
    {
        const char* const production = "xmlns:p=\"http://schemas.microsoft.com/3dmanufacturing/production/2015/06\"";
        // Both parts come from this one lambda and differ only in the path they name. Object 2 of
        // each part has object 2 of the other as its component, so following the paths leads back
        // to the start. The relationship part added below ties the second model to the first.
        auto part = [&](const char* other) {
            return std::string(
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" "
                       "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\" ") +
                   production + " requiredextensions=\"p\"><resources>" + kTriangleObject +
                   "<object id=\"2\" type=\"model\"><components><component objectid=\"2\" p:path=\"" + other +
                   "\"/></components></object></resources><build><item objectid=\"2\"/></build></model>\n";
        };
        ZipPackage package;
        beginThreeMfPackage(package);
        package.begin("3D/_rels/3dmodel.model.rels");
        package.add(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Target=\"/3D/other.model\" Id=\"rel1\" "
            "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>\n");
        package.begin("3D/3dmodel.model");
        package.add(part("/3D/other.model"));
        package.begin("3D/other.model");
        package.add(part("/3D/3dmodel.model"));
        std::string bytes;
        package.finish([&](std::string_view piece) { bytes.append(piece); });
        out["production-parts-cycle"] = bytes;
    }
    return out;
}

// Damages a copy of `seed` in one of several ways the random numbers choose.
std::string mutate(const std::string& seed, std::mt19937_64& random, std::string& how) {
    // Works on a copy, so the seed stays whole for later cases. The name of the damage is put into
    // how only when something was done: where the seed lacks what a case needs, the copy comes
    // back unchanged and how stays as the caller passed it.
    std::string s = seed;
    // Gives a number from 0 to n - 1, and 0 for n = 0, so that a size of zero never becomes a
    // division by zero. The literal counts passed to it below have to match the arrays they index.
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
    const std::string hugeValues[] = {"4294967295", "2147483648", "-1", "1e309", "nan", "", "99999999999999999999"};
    // Draws of 4 to 7 all fall to the default case, so about half the cases edit the XML and one
    // in eight goes to each of the others.
    switch (random() % 8) {
        case 0: {  // bytes flipped
            const std::size_t n = 1 + pick(16);
            for (std::size_t k = 0; k < n; ++k) {
                // The mask is 1 to 255 and never 0, so each flip changes its byte; only a second
                // flip of the same byte can bring the old value back.
                s[pick(s.size())] ^= static_cast<char>(1 + pick(255));
            }
            how = "flip";
            break;
        }
        case 1:  // cut short
            s.resize(pick(s.size()));
            how = "truncate";
            break;
        case 2: {  // a field of the central directory or its end record
            std::vector<std::size_t> records;
            for (std::size_t at = s.find("PK\x01\x02"); at != std::string::npos; at = s.find("PK\x01\x02", at + 1)) {
                records.push_back(at);
            }
            const std::size_t end = s.rfind("PK\x05\x06");
            if (end != std::string::npos) {
                records.push_back(end);
            }
            if (records.empty()) {
                return s;
            }
            // Skips the signature and takes an even offset from 4 to 26. In a central directory
            // header that covers the fields from the versions through the two sizes, and four
            // bytes written at 26 reach into the name length. The end record is shorter, so the
            // loop below stops at the end of the file.
            const std::size_t at = records[pick(records.size())] + 4 + 2 * pick(12);
            const std::uint32_t values[] = {0xffffffffu, 0x7fffffffu, 0,
                                            1,           0xffffu,     static_cast<std::uint32_t>(random())};
            const std::uint32_t v = values[pick(6)];
            for (int k = 0; k < 4 && at + static_cast<std::size_t>(k) < s.size(); ++k) {
                s[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
            }
            how = "directory";
            break;
        }
        case 3: {  // a local header's sizes
            // The search starts somewhere in the first half, so that a later header than the first
            // can be hit as well.
            const std::size_t at = s.find("PK\x03\x04", pick(s.size() / 2));
            if (at == std::string::npos || at + 26 > s.size()) {
                return s;
            }
            // The offsets 14, 18 and 22 hold the checksum, the packed size and the full size. The
            // last of them ends at byte 26, which is why the check above asks for 26 bytes.
            const std::size_t field = at + 14 + 4 * pick(3);
            const std::uint32_t v = pick(2) != 0 ? 0xffffffffu : static_cast<std::uint32_t>(random());
            for (int k = 0; k < 4; ++k) {
                s[field + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
            }
            how = "local-header";
            break;
        }
        default: {  // the model's XML, packaged again as a valid archive
            std::string model = modelOf(seed);
            if (model.empty()) {
                return s;
            }
            const std::size_t n = 1 + pick(4);
            for (std::size_t k = 0; k < n; ++k) {
                // The size is read anew for each edit because the edits change it. Once the model
                // is cut to nothing, the position is 0, which the string calls below accept on an
                // empty string.
                const std::size_t at = pick(model.size());
                switch (pick(6)) {
                    case 0: {  // a quoted value replaced
                        const std::size_t q = model.find('"', at);
                        // The test for npos is needed: npos + 1 wraps to 0, and the second search
                        // would start again at the front. When the position lies inside a value,
                        // the first quote found is the closing one, so in x="1" y="2" the text
                        // replaced can be the y= between two values.
                        const std::size_t e = q == std::string::npos ? q : model.find('"', q + 1);
                        if (e != std::string::npos) {
                            model.replace(q + 1, e - q - 1, hugeValues[pick(7)]);
                        }
                        break;
                    }
                    case 1:  // a markup character dropped
                        if (const std::size_t m = model.find_first_of("<>\"/=", at); m != std::string::npos) {
                            model.erase(m, 1);
                        }
                        break;
                    case 2:  // a stretch repeated
                        model.insert(at, model.substr(at, 1 + pick(200)));
                        break;
                    case 3:  // a stretch removed
                        model.erase(at, 1 + pick(200));
                        break;
                    case 4:  // an element turned into another
                        if (const std::size_t m = model.find('<', at); m != std::string::npos && m + 2 < model.size()) {
                            const char* names[] = {"components", "component", "object", "item", "mesh", "triangle"};
                            // The new name goes in front of the old one, so <vertex x="0"/> can
                            // become <mesh vertex x="0"/>, with the old name left as an attribute
                            // without a value.
                            model.insert(m + 1, std::string(names[pick(6)]) + " ");
                        }
                        break;
                    default:  // the model cut short
                        model.resize(at);
                        break;
                }
            }
            // The archive is built anew with sizes and checksum that fit the edited model. It
            // carries the model alone; other parts of the seed, such as textures, are not taken
            // over.
            s = packageAround(model);
            how = "xml";
            break;
        }
    }
    return s;
}

// The order is shared with kOutcomeNames, with the counts array in main and with the summary line
// printed there, which all use the value as an index. A new outcome needs a place in each.
enum class Outcome { Read, Refused, Crashed, Hung, Huge };
const char* const kOutcomeNames[] = {"read", "refused", "crashed", "hung", "huge"};

struct Result {
    Outcome outcome;
    long peakKiB;
    std::string detail;
};

// Reads one input in a forked child and judges it by how the child ends: status 0 is read, 1 is
// refused, with the reader's message sent through a pipe. A crash or a hang therefore ends only
// the child, and the run goes on.
Result runOne(const std::string& bytes, bool isolated) {
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        IndexedPolygons polygons;
        MeshReadError error;
        const bool ok = isolated ? readThreeMfPolygons(bytes.data(), bytes.size(), polygons, &error, noProgress())
                                 : readThreeMfInThisProcess(bytes.data(), bytes.size(), polygons, &error, noProgress());
        const std::string message = ok ? std::string() : error.message;
        // The parent reads the pipe only after the child has ended, so the message has to fit the
        // pipe's buffer. The child then leaves with _exit, which does not flush the output buffers
        // it inherited; otherwise the parent's pending lines could appear twice.
        [[maybe_unused]] const ssize_t n = ::write(fds[1], message.data(), message.size());
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    rusage usage{};
    bool hung = false;
    for (;;) {
        // The child is polled every 2 ms instead of waited for, so that the time limit can be
        // checked in between. wait4 also returns the resource usage of this one child, which the
        // peak below is taken from.
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            break;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(hangSeconds(isolated))) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::string message;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // Linux gives this value in KiB, the unit of kHugeKiB.
    const long peak = usage.ru_maxrss;
    // This has to come before the status is looked at: a hung child was ended by SIGKILL and would
    // otherwise count as crashed.
    if (hung) {
        return {Outcome::Hung, peak,
                "no answer after " + std::to_string(static_cast<int>(hangSeconds(isolated))) + " s"};
    }
    if (WIFSIGNALED(status)) {
        return {Outcome::Crashed, peak, strsignal(WTERMSIG(status))};
    }
    // The child's own code ends with 0 or 1, so a higher status means that something else ended
    // the process.
    if (WEXITSTATUS(status) > 1) {
        return {Outcome::Crashed, peak, "exit " + std::to_string(WEXITSTATUS(status))};
    }
    // Only inputs that ended normally get here, whether read or refused; a crash with a large peak
    // is still counted as a crash.
    if (peak > kHugeKiB) {
        return {Outcome::Huge, peak, message};
    }
    return {WEXITSTATUS(status) == 0 ? Outcome::Read : Outcome::Refused, peak, message};
}

}  // namespace

int main(int argc, char** argv) {
    bool isolated = false;
    bool hostile = true;
    bool keepHostile = false;
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        isolated = isolated || std::strcmp(argv[first], "--isolated") == 0;
        hostile = hostile && std::strcmp(argv[first], "--mutations-only") != 0;
        keepHostile = keepHostile || std::strcmp(argv[first], "--keep-hostile") == 0;
    }
    // At least one package must be named, because the case loop divides by the number of seeds.
    if (argc - first < 4) {
        std::fprintf(stderr, "usage: %s [--isolated] [--mutations-only] OUTPUT_FOLDER CASES SEED PACKAGE.3mf...\n",
                     argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[first];
    std::filesystem::create_directories(folder);
    const long cases = std::atol(argv[first + 1]);
    // The same seed number and the same packages in the same order give the same cases again, with
    // or without the hostile packages, since nothing but the choice of a seed and mutate draws
    // from this generator. An added or moved draw changes every case after it.
    std::mt19937_64 random(std::strtoull(argv[first + 2], nullptr, 10));
    std::vector<std::string> seeds;
    for (int i = first + 3; i < argc; ++i) {
        seeds.push_back(fileBytes(argv[i]));
    }
    long counts[5] = {};
    long peakKiB = 0;
    // Runs one input, counts it, and decides what to keep and what to print. Crashed, hung and
    // huge inputs are written to the folder and printed. Ordinary mutated cases are only counted,
    // while the handmade packages always get a line and are kept on request.
    auto record = [&](const std::string& name, const std::string& bytes) {
        const Result r = runOne(bytes, isolated);
        ++counts[static_cast<int>(r.outcome)];
        peakKiB = std::max(peakKiB, r.peakKiB);
        if ((r.outcome != Outcome::Read && r.outcome != Outcome::Refused) ||
            (keepHostile && name.rfind("case-", 0) != 0)) {
            if (std::FILE* f = std::fopen((folder / (name + ".3mf")).c_str(), "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
        }
        if (name.rfind("case-", 0) != 0 || (r.outcome != Outcome::Refused && r.outcome != Outcome::Read)) {
            std::printf("%-40s %-8s %8ld KiB  %s\n", name.c_str(), kOutcomeNames[static_cast<int>(r.outcome)],
                        r.peakKiB, r.detail.substr(0, 160).c_str());
            std::fflush(stdout);
        }
    };
    if (hostile) {
        for (const auto& [name, bytes] : hostilePackages()) {
            record(name, bytes);
        }
    }
    for (long c = 0; c < cases; ++c) {
        std::string how;
        const std::string bytes = mutate(seeds[static_cast<std::size_t>(random() % seeds.size())], random, how);
        record("case-" + std::to_string(c) + "-" + how, bytes);
    }
    std::printf("read %ld, refused %ld, crashed %ld, hung %ld, huge %ld; largest peak %ld KiB\n", counts[0], counts[1],
                counts[2], counts[3], counts[4], peakKiB);
    // The status says only that the run came to its end. What was found is told by the counts
    // above and by the files in the output folder.
    return 0;
}
