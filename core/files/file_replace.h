// Replacing a file's content without ever losing the old one: the text goes to a new file
// in the same folder, which is then renamed over the old file.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

enum class ReplaceResult {
    Ok,
    OpenFailed,    // the new file could not be created
    WriteFailed,   // writing, flushing or giving the new file the old one's mode failed
    RenameFailed,  // the new file could not be moved into place
};

// On any failure the old file (if any) is unchanged and no temporary file remains; error, when
// given, receives the errno of the failure. A link keeps pointing at the file it names. The new
// file keeps an existing file's mode (and its owner where that is allowed). The temporary file
// has a short name of its own (".kx-save-XXXXXX"), so every name the file system allows can be
// replaced; temporary files that a crashed writer left in the folder are removed first.
ReplaceResult ReplaceFileContent(const std::filesystem::path& path, std::string_view text, int* error = nullptr);

// The same for a text made while it is written: produce is called once with a function that
// appends one piece to the new file. A piece that cannot be written ends produce (through an
// exception of this file's own) with WriteFailed. Any exception that produce raises itself
// removes the new file, keeps the old one and passes on.
using FilePieces = std::function<void(std::string_view piece)>;
ReplaceResult ReplaceFileContent(const std::filesystem::path& path,
                                 const std::function<void(const FilePieces&)>& produce, int* error = nullptr);
