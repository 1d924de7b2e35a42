// Level file writing and reading against the bare JSON library on the same text, each timed as
// the median of runs that take turns, so that a busy moment of the machine falls on all sides:
//   write: saveLevel (copies, streams the text into a new file, flushes, renames) against the
//          bare dump of the parsed document into memory, and against the peer doing the same job
//          as ours: dump, write, flush and rename;
//   read:  loadLevel (opens, reads, parses, converts, frees) against the bare parse of the text in
//          memory, and against the peer doing the same job: file read, parse and free.
// Run: build/bench/bench_level_io [shapes] [runs]   (default 10000 cubes of 24 vertices, 7 runs)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/median.h"
#include "bench/table_row.h"
#include "core/files/saveLoad.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Builds shape i from its index alone, so a given count yields the same scene in each run, while
// names, positions and rotations differ between shapes.
shapeProp Cube(int i) {
    shapeProp s;
    s.name = "Cube" + std::to_string(i);
    s.position = {i * 0.37f, i * 0.011f, -i * 0.5f};
    s.rotation = {0.1f * i, 45, 0};
    // Bits 0, 1 and 2 of v pick the sign of x, y and z: v = 5 gives (0.5, -0.5, 0.5). The 24
    // vertices pass through the eight corners three times.
    for (int v = 0; v < 24; ++v) {
        s.vert.push_back({(v & 1) ? 0.5f : -0.5f, (v & 2) ? 0.5f : -0.5f, (v & 4) ? 0.5f : -0.5f, 1});
        s.UV.push_back({(v & 1) ? 1.0f : 0.0f, (v & 2) ? 1.0f : 0.0f});
        s.VColors.push_back({1, 1, 1});
    }
    // Six groups of two triangles make 36 indices. The last group starts at 5 * 4 = 20 and reaches
    // 23, the last vertex, so no index leaves the vertex list.
    for (uint32_t f = 0; f < 6; ++f)
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) s.indices.push_back(f * 4 + k);
    s.MatAssignments[-1] = 0;
    return s;
}

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Timing {
    double median;
    double low;
    double high;
};

// A timed job, and what is undone after it without being timed.
struct Job {
    std::function<void()> run;
    std::function<void()> after = [] {};
};

// Each run times every job once, the order turning from run to run.
std::vector<Timing> InTurns(int runs, const std::vector<Job>& jobs) {
    std::vector<std::vector<double>> times(jobs.size());
    for (int r = 0; r < runs; ++r)
        for (size_t k = 0; k < jobs.size(); ++k) {
            const size_t job = (k + static_cast<size_t>(r)) % jobs.size();
            times[job].push_back(Seconds(jobs[job].run));
            jobs[job].after();
        }
    std::vector<Timing> out;
    for (const std::vector<double>& t : times)
        out.push_back({Median(t), *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end())});
    return out;
}

// The peer's write: the text to a new file, flushed, renamed over the old one.
bool WriteFlushRename(const fs::path& path, const std::string& text) {
    const fs::path temp = path.string() + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Report(const char* what, const Timing& ours, const Timing& peer) {
    std::printf("  %-44s %.3f s (%.3f-%.3f), ours %.3f s (%.3f-%.3f), ratio %.2f\n", what, peer.median, peer.low,
                peer.high, ours.median, ours.low, ours.high, ours.median / peer.median);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const fs::path project = fs::temp_directory_path() / ("kx-bench-level-" + std::to_string(getpid()));
    std::vector<shapeProp> scene;
    for (int i = 0; i < count; ++i) scene.push_back(Cube(i));
    std::vector<materialProp> materials(1);
    std::vector<int32_t> objects(9, 0);
    saveLoad io;
    io.saveLevel(scene, project.string(), "Bench", "game.so", 1024, objects, "ui.rml", "", materials, {});
    if (io.failed) {
        std::fprintf(stderr, "bench_level_io: save failed: %s\n", io.message.c_str());
        return 1;
    }
    const fs::path file = project / "Levels" / "Bench.json";
    const fs::path peerFile = project / "peer.json";
    const std::string text = FileText(file);
    json parsed = json::parse(text);

    bool ok = true;
    std::string dumped, lastDump;
    const std::vector<Timing> write = InTurns(
        runs, {{[&] {
                    io.saveLevel(scene, project.string(), "Bench", "game.so", 1024, objects, "ui.rml", "", materials,
                                 {});
                    ok = ok && !io.failed;
                }},
               {[&] { dumped = parsed.dump(4, ' ', false, json::error_handler_t::strict); },
                [&] {
                    lastDump.swap(dumped);
                    std::string().swap(dumped);
                }},
               {[&] {
                   ok = WriteFlushRename(peerFile, parsed.dump(4, ' ', false, json::error_handler_t::strict)) && ok;
               }}});
    parsed = nullptr;

    std::vector<shapeProp> loaded;
    std::string abi, uiPath, fontPath;
    int32_t shadowMap = 0;
    std::vector<std::string> sounds;
    json document;
    const std::vector<Timing> read = InTurns(
        runs, {{[&] {
                    io.loadLevel(loaded, project.string(), "Bench", abi, shadowMap, objects, uiPath, fontPath,
                                 materials, sounds);
                    ok = ok && !io.failed && loaded.size() == scene.size();
                },
                [&] { std::vector<shapeProp>().swap(loaded); }},
               {[&] { document = json::parse(text); }, [&] { document = nullptr; }},
               {[&] { ok = json::parse(FileText(file)).is_object() && ok; }}});
    const bool same = FileText(file) == text && lastDump == text && FileText(peerFile) == text;
    fs::remove_all(project);
    if (!ok || !same) {
        std::fprintf(stderr, "bench_level_io: a run failed or wrote another text: %s\n", io.message.c_str());
        return 1;
    }

    std::printf("level of %d shapes, %.1f MB, medians of %d runs in turns (lowest-highest)\n", count,
                text.size() / 1e6, runs);
    std::printf("write\n");
    Report("bare dump into memory", write[0], write[1]);
    Report("dump + write + flush + rename (same job)", write[0], write[2]);
    std::printf("read\n");
    Report("bare parse of the text in memory", read[0], read[1]);
    Report("file read + parse + free (same job)", read[0], read[2]);
    const std::string level = std::to_string(count) + " shapes";
    TableRow("level write, " + level + ", against a JSON dump", Figure(write[0].median, "s", 3),
             Figure(write[1].median, "s", 3), write[0].median / write[1].median, "<= 0.80");
    TableRow("level write, " + level + ", against dump + write + flush + rename", Figure(write[0].median, "s", 3),
             Figure(write[2].median, "s", 3), write[0].median / write[2].median, "information");
    TableRow("level read, " + level + ", against a JSON parse", Figure(read[0].median, "s", 3),
             Figure(read[1].median, "s", 3), read[0].median / read[1].median, "<= 0.80");
    TableRow("level read, " + level + ", against file read + parse + free", Figure(read[0].median, "s", 3),
             Figure(read[2].median, "s", 3), read[0].median / read[2].median, "information");
    return 0;
}
