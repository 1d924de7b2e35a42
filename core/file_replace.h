// Replacing a file's content without ever losing the old one: the text goes to a new file
// in the same folder, which is then renamed over the old file.
#pragma once

#include <filesystem>
#include <string_view>

enum class ReplaceResult {
    Ok,
    OpenFailed,   // the new file could not be created, or not moved into place
    WriteFailed,  // writing or flushing the new file failed
};

// On any failure the old file (if any) is unchanged and no temporary file remains.
ReplaceResult ReplaceFileContent(const std::filesystem::path& path, std::string_view text);
