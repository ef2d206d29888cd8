#pragma once
// The modal services the commands use from the window system: a message box, the colour
// chooser and the open- and save-file choosers. They are implemented over Qt beside this
// header (ui_services_qt.cpp); the document and the core never call them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tessary {

// A modal box with the text and an OK button.
void AfxMessageBox(const std::string& text);

// A modal question with Yes and No buttons (No the default); true for Yes.
bool askYesNo(const std::string& text);

// The colour chooser opened on `packed` (0x00BBGGRR), captioned with what the colour is for
// ("Background Color"). On OK stores the chosen word and returns true; on Cancel leaves
// `packed` alone and returns false.
bool chooseColor(std::uint32_t& packed, const std::string& caption);

// The save-file chooser. `filter` is the classic "Name (*.ext)|*.ext|...||" string; the
// chooser asks before overwriting and appends `defaultExtension` when the user typed none.
// `caption` names what is written ("Export STL"). On OK stores the full path and returns true.
// The chooser starts in the folder last chosen for the same caption, or else beside
// `documentPath` (the current document's file); see chooser_folders_qt.h.
bool chooseSaveFile(const std::string& defaultExtension, const std::string& initialName, const std::string& filter,
                    std::string& path, const std::string& caption = "Save As", const std::string& documentPath = {});

// The open-file chooser, on files that exist. On OK stores the full path and returns true.
// It starts in the folder last opened from, or else beside `documentPath`.
bool chooseOpenFile(const std::string& filter, std::string& path, const std::string& documentPath = {});

// What a command asks of a file chooser.
struct FileChooserRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string defaultExtension;  // Save: appended when the user types none
    std::string initialName;       // Save: the name offered first
    std::string filter;            // the classic "Name (*.ext)|*.ext|...||" string
    std::string caption;           // Save: what is written ("Export STL")
    std::string folder;            // where the chooser starts; empty: where it would by itself
};

// Answers a request as the user would: the chosen path, or nothing for Cancel. The answer is
// taken as the dialog's final choice (extension and overwrite question already dealt with).
using FileChooserAnswer = std::function<std::optional<std::string>(const FileChooserRequest&)>;

// Puts `answer` in place of the real choosers, for both commands above; an empty function
// brings the dialogs back. Returns what was installed before. The tests answer the choosers
// this way, without depending on a dialog's widgets or its asynchronous folder listing.
FileChooserAnswer setFileChooserAnswer(FileChooserAnswer answer);

}  // namespace tessary
