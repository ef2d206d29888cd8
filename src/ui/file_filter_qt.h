#pragma once
// File-dialog filters: the classic "Name (*.ext)|*.ext;*.x2|All Files (*.*)|*.*||" string
// turned into Qt's "Name (*.ext *.EXT *.x2 *.X2);;All Files (*)". Every pattern is listed in
// both letter cases, and "*.*" means every file.

#include <QString>
#include <string>

namespace tessary {

QString qtFileFilter(const std::string& classicFilter);

}  // namespace tessary
