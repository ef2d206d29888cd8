#pragma once
// The small part of a document framework's file services that opening a document needs:
// a read-only file that knows its path, an archive over it that the document reads the file
// through, and the one exception the document raises when a file cannot be opened as a mesh.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace tessary {

class CFile {
public:
    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // Opens a regular file for reading; false (with error()) otherwise.
    bool openForReading(const std::string& path);
    std::size_t read(void* buffer, std::size_t count);
    void close();
    const std::string& GetFilePath() const { return path_; }
    // The open descriptor, for readers that take the whole file at once; -1 when closed.
    int descriptor() const { return fd_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string path_;
    std::string error_;
};

class CArchive {
public:
    enum Mode { load, store };
    CArchive(CFile& file, Mode mode) : file_(file), mode_(mode) {}
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    virtual ~CArchive() = default;

    bool IsLoading() const { return mode_ == load; }
    bool IsStoring() const { return mode_ == store; }
    // Reads up to count bytes; fewer at the end of the file.
    std::size_t Read(void* buffer, std::size_t count) { return file_.read(buffer, count); }
    void Flush() {}
    CFile* GetFile() { return &file_; }

private:
    CFile& file_;
    Mode mode_;
};

class CArchiveException : public std::runtime_error {
public:
    enum Cause { none = 0, generic = 1, badSchema = 7 };
    CArchiveException(Cause cause, const std::string& reason) : std::runtime_error(reason), m_cause(cause) {}
    Cause m_cause;
};

[[noreturn]] inline void AfxThrowArchiveException(CArchiveException::Cause cause, const std::string& reason) {
    throw CArchiveException(cause, reason);
}

}  // namespace tessary
