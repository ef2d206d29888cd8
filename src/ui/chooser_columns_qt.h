#pragma once
// The file chooser sizes its Size, Type and Date columns for short sample texts, so a file's
// size, its kind and its date came out cut short ("12....MiB", "pla...ent"). Once a folder is
// listed, those columns are widened to what it shows, and the chooser with them, within the
// screen. A desktop's own chooser, which lays itself out, is left alone.
class QFileDialog;

namespace tessary {

void fitChooserColumns(QFileDialog& dialog);

}  // namespace tessary
