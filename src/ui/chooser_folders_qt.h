#pragma once
// Where the file choosers start: the folder last chosen for the same kind of file (Open,
// Save As, each export), kept in the settings (section "Folders"), as desktop programs do;
// failing that, the folder of the current document. Save As starts beside the document
// itself when it has a file, since that is where Save would write.

#include <string>

namespace tessary {

// `kind` names the chooser ("Open", "Save As", "Export PLY"); `documentPath` is the current
// document's file, or empty. Empty when there is nothing to go by (the chooser then starts
// where it would by itself). A remembered folder that no longer exists is passed over.
std::string chooserStartFolder(const std::string& kind, const std::string& documentPath);

// The folder of `chosenPath`, remembered for `kind`.
void rememberChooserFolder(const std::string& kind, const std::string& chosenPath);

}  // namespace tessary
