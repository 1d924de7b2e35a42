// A user module's file is checked before the dynamic loader maps it: a FIFO, a device, a folder or
// a file cut short is refused at once, while a whole module loads.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/host/module_file.h"
#include "tests/harness/unusable_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

class ModuleFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kx-module-file-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        std::ifstream in(KX_LOBBY_MODULE, std::ios::binary);
        module.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_GT(module.size(), sizeof(Elf64_Ehdr));
        std::memcpy(&header, module.data(), sizeof header);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path Write(const std::string& name, const Bytes& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    std::string Problem(const fs::path& path) {
        RegularFile file;
        return file.Open(path) == ReadResult::Ok ? KXAPIHost::ModuleImageProblem(file) : "cannot open";
    }
    // The end of the last segment's bytes in the file.
    uint64_t SegmentsEnd() const {
        uint64_t end = 0;
        for (size_t i = 0; i < header.e_phnum; ++i) {
            Elf64_Phdr segment;
            std::memcpy(&segment, module.data() + header.e_phoff + i * sizeof segment, sizeof segment);
            end = std::max<uint64_t>(end, segment.p_offset + segment.p_filesz);
        }
        return end;
    }

    fs::path dir;
    Bytes module;
    Elf64_Ehdr header{};
};

TEST_F(ModuleFile, OnlyFilesThatHoldEverySegmentFit) {
    Bytes wideTable = module, farSegment = module, otherClass = module, otherOrder = module, noTable = module;
    const uint16_t many = 60000;
    std::memcpy(&wideTable[offsetof(Elf64_Ehdr, e_phnum)], &many, 2);
    Elf64_Phdr segment;
    std::memcpy(&segment, module.data() + header.e_phoff, sizeof segment);
    segment.p_filesz = module.size() - segment.p_offset + 1;  // one byte past the end
    std::memcpy(&farSegment[header.e_phoff], &segment, sizeof segment);
    otherClass[EI_CLASS] = ELFCLASS32;
    otherOrder[EI_DATA] = ELFDATA2MSB;
    const uint64_t beyond = module.size();
    std::memcpy(&noTable[offsetof(Elf64_Ehdr, e_phoff)], &beyond, 8);
    // The first two loaded segments: the first grown over the second (as one flipped byte of its
    // memory size does), and the two swapped.
    Bytes overlapping = module, swapped = module;
    std::vector<size_t> loads;
    for (size_t i = 0; i < header.e_phnum; ++i) {
        const size_t at = header.e_phoff + i * sizeof(Elf64_Phdr);
        Elf64_Phdr load;
        std::memcpy(&load, module.data() + at, sizeof load);
        if (load.p_type == PT_LOAD) loads.push_back(at);
    }
    ASSERT_GE(loads.size(), 2u);
    Elf64_Phdr load;
    std::memcpy(&load, module.data() + loads[0], sizeof load);
    load.p_memsz += 0x28000000;
    std::memcpy(&overlapping[loads[0]], &load, sizeof load);
    std::memcpy(&swapped[loads[0]], module.data() + loads[1], sizeof(Elf64_Phdr));
    std::memcpy(&swapped[loads[1]], module.data() + loads[0], sizeof(Elf64_Phdr));
    const std::string tableCut = "cut short: its program headers lie past its end";
    const std::string layout = "its loaded segments overlap or are out of order";
    const std::string segmentCut = "cut short: a segment lies past its end";
    const std::string byTheLoader = "refused by the loader";
    const struct {
        const char* what;
        Bytes bytes;
        std::string problem;  // empty: it loads
    } cases[] = {
        {"the whole module", module, ""},
        {"without what follows its segments (the section headers)", module.substr(0, SegmentsEnd()), ""},
        {"cut to half, as by an interrupted copy", module.substr(0, module.size() / 2), segmentCut},
        {"cut one byte inside its last segment", module.substr(0, SegmentsEnd() - 1), segmentCut},
        {"cut inside its program headers", module.substr(0, header.e_phoff + sizeof(Elf64_Phdr) + 3), tableCut},
        {"the ELF header alone", module.substr(0, sizeof(Elf64_Ehdr)), tableCut},
        {"a program header table past the end", noTable, tableCut},
        {"more program headers than the file holds", wideTable, tableCut},
        {"a segment past the end", farSegment, segmentCut},
        {"a loaded segment that reaches over the next", overlapping, layout},
        {"loaded segments out of order", swapped, layout},
        // What the loader refuses from the ELF header alone is left to it, with its own reason.
        {"a 32-bit file", otherClass, byTheLoader},
        {"the other byte order", otherOrder, byTheLoader},
        {"text", "not a module at all, just some words that are long enough for a header....", byTheLoader},
        {"empty", "", byTheLoader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = Write("case.so", c.bytes);
        EXPECT_EQ(Problem(path), c.problem == byTheLoader ? "" : c.problem);
        std::string reason;
        void* handle = KXAPIHost::OpenModuleFile(path, reason);
        EXPECT_EQ(handle != nullptr, c.problem.empty()) << reason;
        const std::string refused = "cannot open: " + path.string() + ": ";
        if (c.problem == byTheLoader) {
            EXPECT_EQ(reason.rfind(refused, 0), 0u) << reason;
        } else {
            EXPECT_EQ(reason, c.problem.empty() ? "" : refused + c.problem);
        }
        if (handle) {
            EXPECT_NE(dlsym(handle, "KXAPI_Initialize"), nullptr);
            dlclose(handle);
        }
    }
}

TEST_F(ModuleFile, FilesThatAreNoModuleAreRefusedWithoutWaiting) {
    for (const unusable::File& file : unusable::Make(dir, KX_LOBBY_MODULE, fileLimits::kModule)) {
        const auto start = std::chrono::steady_clock::now();
        std::string reason;
        EXPECT_EQ(KXAPIHost::OpenModuleFile(file.path, reason), nullptr) << file.kind;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << file.kind;
        const std::string refused = "cannot open: " + file.path.string() + ": ";
        if (file.kind == "empty" || file.kind == "/proc/self/mem") {  // the loader refuses these itself
            EXPECT_EQ(reason.rfind(refused, 0), 0u) << reason;
            continue;
        }
        const std::string why = file.kind == "above the limit" ? "File too large"
                                : file.kind == "cut"             ? "cut short: a segment lies past its end"
                                                                 : "not a regular file";
        EXPECT_EQ(reason, refused + why) << file.kind;
    }
}

}  // namespace
