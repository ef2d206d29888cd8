#pragma once
// The only files a scene may read besides itself: those in its own folder.
//
// A scene names other files (a glTF's buffers, images), and the importer would follow such a
// name anywhere: an absolute path, "../" out of the folder, a device, /proc, or the current
// folder of whoever runs Tessary. A file sent to someone could then carry away whatever it
// names. The importer reads every file through this IOSystem instead, which resolves a name
// only beneath the scene's folder (symbolic links included, and only while they stay there),
// opens regular files only, and refuses anything else, remembering which reference it refused.

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace tessary {

class SceneFolderIO final : public Assimp::IOSystem {
public:
    // `scenePath` is the scene file; its folder is that of the file a link there leads to
    // ("." for a bare name). `admit` hears the
    // size of each referenced file before it is read and may refuse it (over the limits).
    SceneFolderIO(const std::string& scenePath, std::function<bool(std::uint64_t)> admit);
    SceneFolderIO(const SceneFolderIO&) = delete;
    SceneFolderIO& operator=(const SceneFolderIO&) = delete;
    ~SceneFolderIO() override;

    bool Exists(const char* name) const override;
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* name, const char* mode = "rb") override;
    void Close(Assimp::IOStream* stream) override;

    // The first reference refused, with the reason ("its reference \"../a.bin\" leads
    // outside the scene's folder"), or empty.
    const std::string& refusal() const { return refusal_; }

private:
    int openReference(const char* name) const;

    int folder_ = -1;
    std::string folderPath_;
    std::function<bool(std::uint64_t)> admit_;
    mutable std::string refusal_;
};

}  // namespace tessary
