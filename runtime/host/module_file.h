// The checks a user module's file passes before the dynamic loader maps it. The loader maps a
// shared object's segments as its headers place them, so a file cut short (an interrupted copy)
// would be mapped past its end and fault with SIGBUS when touched, and a FIFO would block it.
#pragma once

#include <filesystem>
#include <string>

#include "core/files/file_read.h"

namespace KXAPIHost {

// For an open 64-bit ELF file of this machine's byte order: empty when its program header table,
// and the file range of every program header in it, lie within the file, and its loaded segments
// follow one another in memory without overlapping; else what is wrong. Files the loader refuses
// from their ELF header alone (not ELF, another class or byte order, a header cut short) are left
// to it: empty.
std::string ModuleImageProblem(RegularFile& file);

// dlopen (RTLD_NOW | RTLD_LOCAL) of the file at path, only when it is a regular file of at most
// fileLimits::kModule bytes without a ModuleImageProblem that is still the file the path names
// when it is handed to the loader; null otherwise, or when the loader refuses it, with the reason
// as the loader gives its own: "cannot open: <path>: <why>".
void* OpenModuleFile(const std::filesystem::path& path, std::string& reason);

}  // namespace KXAPIHost
