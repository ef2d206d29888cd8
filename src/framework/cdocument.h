#pragma once
// The document base of our small document/view framework: path, title, modified flag, and
// the open and save sequences. It has no window: the application shell adds prompts and
// message boxes around it, and the command-line tool drives it directly.

#include <functional>
#include <string>
#include <utility>

#include "framework/archive.h"
#include "framework/wait_cursor.h"

namespace tessary {

class CDocument {
public:
    CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;
    virtual ~CDocument() = default;

    // New: empties the document; untitled and unmodified.
    virtual bool OnNewDocument();
    // Open: a file that cannot be opened for reading leaves the document as it was; otherwise
    // Serialize reads it through the archive and replaces the contents (DeleteContents first)
    // once the whole file has read, so that any other exception it lets out (a cancel) passes
    // through with the document as it was. A CArchiveException leaves the document empty.
    // False on failure, with the reason in lastError().
    virtual bool OnOpenDocument(const std::string& path);
    // Save: the document's own save step. The base writes nothing.
    virtual bool OnSaveDocument(const std::string& path);
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& ar) { (void)ar; }

    // Save followed by adopting the path, as Save and Save As do.
    bool DoSave(const std::string& path);

    virtual bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) {
        const bool changed = modified != m_bModified;
        m_bModified = modified;
        if (changed && m_modifiedListener) {
            m_modifiedListener(modified);
        }
    }
    // Told of every change of the modified flag (the window marks its title); empty for none.
    void setModifiedListener(std::function<void(bool)> listener) { m_modifiedListener = std::move(listener); }

    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path);
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title) { m_strTitle = title; }

    // The last failure of open, save or revert, in words for the user.
    const std::string& lastError() const { return m_strLastError; }
    void setLastError(const std::string& message) { m_strLastError = message; }

    // What long commands show while they run; none unless the window gives one.
    WaitIndicator* waitIndicator() const { return m_waitIndicator; }
    void setWaitIndicator(WaitIndicator* indicator) { m_waitIndicator = indicator; }

private:
    std::string m_strPathName;
    std::string m_strTitle = "Untitled";
    std::string m_strLastError;
    bool m_bModified = false;
    std::function<void(bool)> m_modifiedListener;
    WaitIndicator* m_waitIndicator = nullptr;
};

}  // namespace tessary
