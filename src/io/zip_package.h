#pragma once
// A ZIP archive written in one pass, each entry deflated with zlib: the container of 3MF and
// other OPC packages. Plain ZIP (no ZIP64), which every reader takes, so an entry or the whole
// archive is refused past 4 GiB; fixed timestamps, so the same entries make the same bytes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class ZipPackage {
public:
    ZipPackage() = default;
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;
    ~ZipPackage();

    // Starts an entry; its text follows through add() until the next begin() or finish().
    void begin(const std::string& name);
    void add(std::string_view text);
    // Hands the whole archive to `write` piece by piece, or returns false (with error()) before
    // writing anything when it would not fit plain ZIP. (An entry is held deflated in memory
    // until then, since its header, which comes first, carries its size and check sum.)
    bool finish(const std::function<void(std::string_view)>& write);
    const std::string& error() const { return error_; }

private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        std::string deflated;
    };
    void endEntry();

    std::vector<Entry> entries_;
    bool open_ = false;
    void* stream_ = nullptr;  // the zlib stream of the open entry
    std::string error_;
};

}  // namespace tessary
