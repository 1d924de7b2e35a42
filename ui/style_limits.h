// Limits on the style sheets a document takes, checked before the layout library parses them:
// its time and memory grow with the square of a selector's parts and of the nesting of blocks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/files/file_read.h"

namespace ui {

inline constexpr size_t kMaxStyleSheetBytes = fileLimits::kStyleSheet;
// Simple selectors (type, class, id, attribute, pseudo-class) of one selector, those inside
// ":not(...)" and the like included.
inline constexpr int kMaxSelectorParts = 64;
// Blocks inside blocks ("@media" in "@media", braces in declarations).
inline constexpr int kMaxBlockDepth = 32;

// Empty when the style sheet keeps the limits, else what it breaks, as the end of a sentence
// that names the sheet: "has a selector of more than 64 parts".
std::string StyleSheetProblem(std::string_view css);
// The same for the style elements of a markup text.
std::string StyleElementsProblem(std::string_view markup);

}  // namespace ui
