#pragma once
// The modal services the commands use from the window system: a message box, the colour
// chooser and the save-file chooser. They are implemented over Qt beside this header
// (ui_services_qt.cpp); the document and the core never call them.

#include <cstdint>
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
bool chooseSaveFile(const std::string& defaultExtension, const std::string& initialName,
                    const std::string& filter, std::string& path, const std::string& caption = "Save As");

}  // namespace tessary
