// How deeply the elements of a markup text nest, found by a scan that builds nothing, so that
// documents the layout's recursion cannot take are refused before they are parsed.
#pragma once

#include <string_view>

namespace ui {

// Documents and fragments nesting deeper than this many elements are refused.
inline constexpr int kMaxNestingDepth = 512;

// The deepest nesting of elements in the markup, counting elements left open as nested; the
// scan stops once it passes limit and returns a value above it.
int NestingDepth(std::string_view markup, int limit = kMaxNestingDepth);

}  // namespace ui
