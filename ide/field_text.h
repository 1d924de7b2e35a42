// The text field holds 16-bit characters and stops at NUL, so file bytes it cannot hold
// (invalid UTF-8, NUL, characters beyond U+FFFF) are carried as private-use characters,
// one per byte, and turned back into the same bytes on save.
#pragma once

#include <string>

namespace FieldText {

// File bytes as text the field keeps unchanged; plain BMP UTF-8 text stays as it is.
std::string ToField(const std::string& bytes);

// The field's text back as file bytes.
std::string FromField(const std::string& field);

}  // namespace FieldText
