/*
 * Turns a case into one tab-separated line by running the command-line program in a scratch folder
 * and reducing its streams and written files to sizes and hashes. A case parsed from text goes to
 * the line builder, either directly or through a thread pool that shares one atomic index and a
 * result vector. Paths that vary between runs are put back to placeholders in standard error
 * before it is hashed, so equal behaviour gives equal lines.
 */
#include "cli_reference.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "process_runner.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace tessary::test {

std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // Read as unsigned, since a negative char would sign-extend and flip the upper bits of the
    // hash.
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

namespace {

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return;
    }
    // The search resumes after the inserted text, so a replacement that contains `from` cannot
    // loop forever.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

std::string outputField(const std::string& name, const std::string& bytes) {
    // 16 zero-padded hex digits plus the terminating NUL.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(bytes)));
    return name + " " + std::to_string(bytes.size()) + " " + hash;
}

}  // namespace

std::string referenceLine(const ReferenceCase& c) {
    ScratchDir scratch;
    const std::string input = sharedMeshPath(c.mesh);
    const std::string prefix = scratch.file("out");
    std::vector<std::string> args{input};
    // Words are split before {out} is expanded, so a space in the scratch path cannot break an
    // argument in two.
    for (std::string word : splitWords(c.steps)) {
        replaceAll(word, "{out}", prefix);
        args.push_back(word);
    }
    const ProcessResult run = runProgram(TESSARY_CLI_PATH, args);

    // The scratch prefix first: it never contains the input path, while the reverse may hold.
    std::string err = run.err;
    replaceAll(err, prefix, "{out}");
    replaceAll(err, input, "{in}");

    std::string line = c.mesh + "\t" + c.steps + "\t" + std::to_string(run.exitCode);
    line += "\t" + outputField("stdout", run.out);
    line += "\t" + outputField("stderr", err);
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        written.push_back(entry.path().filename().string());
    }
    // Directory iteration order is unspecified; sorting keeps the line stable.
    std::sort(written.begin(), written.end());
    for (const std::string& name : written) {
        line += "\t" + outputField(name, readFile(scratch.file(name)));
    }
    return line;
}

std::vector<std::string> referenceLines(const std::vector<ReferenceCase>& cases, unsigned workers) {
    std::vector<std::string> lines(cases.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each increment claims a distinct index, and `lines` is already full size, so threads
        // write separate elements without a lock.
        for (std::size_t i = next++; i < cases.size(); i = next++) {
            lines[i] = referenceLine(cases[i]);
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread also works: 4 workers start 3 threads, 0 or 1 start
    // none.
    for (unsigned w = 1; w < std::max(1U, workers); ++w) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
    return lines;
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Empty fields are kept: "a<tab><tab>b" gives "a", "" and "b".
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

bool parseReferenceCase(const std::string& line, ReferenceCase& c) {
    const std::vector<std::string> fields = splitTabs(line);
    // Fields after the second are ignored, so a full table line parses like a case-list line;
    // empty steps are accepted.
    if (fields.size() < 2 || fields[0].empty()) {
        return false;
    }
    c.mesh = fields[0];
    c.steps = fields[1];
    return true;
}

}  // namespace tessary::test
