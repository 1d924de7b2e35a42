#include "runtime/host/module_file.h"

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>

#include <bit>
#include <cstring>
#include <vector>

namespace KXAPIHost {

static_assert(sizeof(void*) == 8, "modules are 64-bit ELF files");

std::string ModuleImageProblem(RegularFile& file) {
    constexpr unsigned char kByteOrder = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    const uint64_t size = file.Size();
    Elf64_Ehdr header;
    if (size < sizeof header || file.ReadAt(&header, sizeof header, 0) != ReadResult::Ok ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != kByteOrder || header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 ||
        header.e_phnum == PN_XNUM)
        return {};
    const uint64_t tableBytes = uint64_t(header.e_phnum) * sizeof(Elf64_Phdr);
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (header.e_phoff > size || tableBytes > size - header.e_phoff ||
        file.ReadAt(segments.data(), tableBytes, header.e_phoff) != ReadResult::Ok)
        return "cut short: its program headers lie past its end";
    for (const Elf64_Phdr& segment : segments)
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
            return "cut short: a segment lies past its end";
    // The loader reserves the span from the first loaded segment to the end of the last and maps
    // each one into it at a fixed place: a segment reaching beyond the next one (or out of order)
    // would be mapped over whatever the player holds there.
    uint64_t loadedEnd = 0;
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type != PT_LOAD) continue;
        if (segment.p_memsz < segment.p_filesz || segment.p_vaddr < loadedEnd ||
            segment.p_memsz > UINT64_MAX - segment.p_vaddr)
            return "its loaded segments overlap or are out of order";
        loadedEnd = segment.p_vaddr + segment.p_memsz;
    }
    return {};
}

void* OpenModuleFile(const std::filesystem::path& path, std::string& reason) {
    const std::string refused = "cannot open: " + path.string() + ": ";
    RegularFile file;
    if (const ReadResult read = file.Open(path, fileLimits::kModule); read != ReadResult::Ok) {
        reason = refused + ReadFailureText(read, file.Error());
        return nullptr;
    }
    if (const std::string problem = ModuleImageProblem(file); !problem.empty()) {
        reason = refused + problem;
        return nullptr;
    }
    // The loader opens the path again: it must still name the file checked, which stays open.
    struct stat checked {}, named {};
    if (fstat(file.Descriptor(), &checked) != 0 || stat(path.c_str(), &named) != 0 ||
        checked.st_dev != named.st_dev || checked.st_ino != named.st_ino) {
        reason = refused + "the file changed while it was checked";
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        reason = std::string("cannot open: ") + (text ? text : "unknown error");
    }
    return handle;
}

}  // namespace KXAPIHost
