/*
 * Runs the new, open and save sequences of a document and keeps its path, title and modified flag
 * in step with them. The contents belong to the derived class, reached through DeleteContents,
 * Serialize and OnSaveDocument.
 */
#include "framework/cdocument.h"

namespace tessary {

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    m_strTitle = "Untitled";
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::string& path) {
    CFile file;
    if (!file.openForReading(path)) {
        setLastError("Cannot open " + path + ": " + file.error());
        return false;
    }
    try {
        CArchive ar(file, CArchive::load);
        Serialize(ar);
    } catch (const CArchiveException& e) {
        // Path and title are reset along with the contents, so that an emptied document does not
        // keep the name of the one it replaced.
        DeleteContents();
        m_strPathName.clear();
        m_strTitle = "Untitled";
        SetModifiedFlag(false);
        setLastError(e.what());
        return false;
    }
    // Reached only when Serialize returned normally; until then the flag and path still describe
    // the earlier document.
    SetModifiedFlag(false);
    SetPathName(path);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path) {
    (void)path;
    return false;
}

bool CDocument::DoSave(const std::string& path) {
    // The new path is adopted only after the save step reports success, so a failed Save As keeps
    // the old path and title.
    if (!OnSaveDocument(path)) {
        return false;
    }
    SetPathName(path);
    return true;
}

void CDocument::SetPathName(const std::string& path) {
    m_strPathName = path;
    // "/tmp/cow.off" gives the title "cow.off"; a path without a slash is its own title.
    const auto slash = path.find_last_of('/');
    m_strTitle = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tessary
