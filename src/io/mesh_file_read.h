#pragma once
// What every mesh reader shares: the OFF keyword, the reason a read failed, the shares of
// the progress bar, and loading a whole file (the OFF grammars are in off_reader.h).
//
// decodeOffKeyword looks only at the first bytes: an optional "ST", "C", "N" (in that order)
// and then "OFF", starting at the very first byte. Whatever follows the final F is ignored.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "mesh/off_format.h"
#include "mesh/progress.h"

namespace tessary {

// The keyword bytes to look at (the document reads this many through its archive).
inline constexpr std::size_t kOffKeywordBytes = 7;

// Every reader reports to its `progress`: parsing (counted in bytes) takes this share of the
// bar, building the mesh the rest. A cancel (OperationCancelled from a check point) leaves
// the mesh either untouched or empty.
inline constexpr double kParseShare = 0.55;
// Reading a file into memory, before it is parsed, takes this share of an open.
inline constexpr double kFileReadShare = 0.1;

std::optional<OffFormat> decodeOffKeyword(const char* bytes, std::size_t size);

// Why a file could not be read. The binary readers name the byte offset in the message.
struct MeshReadError {
    int line = 0;  // 0 when the problem is not tied to a line (the file could not be opened)
    std::string message;
};

// Loads the whole file and hands its bytes to `read`; false, with the reason and line 0, when
// the file cannot be opened or read.
bool withInputFileBytes(const std::string& path, MeshReadError* error,
                        const std::function<bool(const char* data, std::size_t size)>& read,
                        Progress& progress = noProgress());
// The same from a descriptor already open on the file (input_file.h).
bool withInputFileBytes(int fd, MeshReadError* error,
                        const std::function<bool(const char* data, std::size_t size)>& read,
                        Progress& progress = noProgress());

}  // namespace tessary
