// Host calls through the module table against direct C++ on the same scene.
// Run: build/bench/bench_host_calls [objects]   (default 10000)
// Prints calls per second of FindObject and SetPosition both ways and their ratio, and the
// per-call time of FindObject at a tenth of the scene size (equal times: no growth with size).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/table_row.h"
#include "bench/turns.h"
#include "runtime/camera.h"
#include "runtime/host/host_table.h"

namespace {

using Clock = std::chrono::steady_clock;

// Looks up and moves objects in one scene, first through the function pointers of the host table
// and then by scanning the vector. Run builds a fresh scene, context and table, and times the four
// loops over the same names and ids. main repeats Run for medians, then runs a scene a tenth of
// the size to show whether lookup time grows. Results are rates, so higher is better and the
// targets are lower bounds.
std::vector<shapeProp> MakeScene(size_t n) {
    std::vector<shapeProp> scene(n);
    for (size_t i = 0; i < n; ++i) scene[i].name = "Object" + std::to_string(i);
    return scene;
}

// The body must make exactly the given number of calls, as nothing counts them: 50,000 calls in
// 0.01 s give 5 million per second.
template <typename Body>
double CallsPerSecond(size_t calls, Body body) {
    const auto start = Clock::now();
    body();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return static_cast<double>(calls) / seconds;
}

struct Result {
    double findTable, findDirect, setTable, setDirect;
};

Result Run(size_t n, size_t rounds) {
    std::vector<shapeProp> scene = MakeScene(n);
    std::vector<std::string> names;
    std::vector<uint64_t> ids;
    for (const shapeProp& s : scene) {
        names.push_back(s.name);
        ids.push_back(s.meshId);
    }
    CameraState camera;
    KXAPIHost::Context ctx;
    // The context keeps pointers to these locals, so scene and camera must outlive every call
    // through the table.
    ctx.scene = &scene;
    ctx.camera = &camera;
    const KXAPI_HostTable table = KXAPIHost::BuildHostTable(ctx);
    const size_t calls = n * rounds;
    // Collects every result so that the compiler cannot drop the loops as unused; the test against
    // 42 at the end makes the sum observable.
    uint64_t sink = 0;
    const float p[3] = {1, 2, 3};

    Result r{};
    r.findTable = CallsPerSecond(calls, [&] {
        for (size_t k = 0; k < rounds; ++k)
            for (const std::string& name : names) sink += table.FindObject(table.context, name.c_str());
    });
    // Names are looked up in scene order, so a scan makes about n / 2 comparisons on average,
    // 5,000 for 10,000 objects. The result is dereferenced unchecked because every name comes from
    // the scene.
    r.findDirect = CallsPerSecond(calls, [&] {
        for (size_t k = 0; k < rounds; ++k)
            for (const std::string& name : names)
                sink += std::find_if(scene.begin(), scene.end(), [&](const shapeProp& s) { return s.name == name; })
                            ->meshId;
    });
    r.setTable = CallsPerSecond(calls, [&] {
        for (size_t k = 0; k < rounds; ++k)
            for (uint64_t id : ids) sink += table.SetPosition(table.context, id, p);
    });
    r.setDirect = CallsPerSecond(calls, [&] {
        for (size_t k = 0; k < rounds; ++k)
            for (uint64_t id : ids) {
                auto it = std::find_if(scene.begin(), scene.end(), [&](const shapeProp& s) { return s.meshId == id; });
                it->position = float3{p[0], p[1], p[2]};
                ++sink;
            }
    });
    if (sink == 42) std::puts("");
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    // Each run times both ways one after the other; the runs give the medians and spreads.
    std::vector<Result> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(Run(n, 5));
    Turns find, set;
    for (const Result& r : runs) {
        find.ours.push_back(r.findTable / 1e6);
        find.peer.push_back(r.findDirect / 1e6);
        set.ours.push_back(r.setTable / 1e6);
        set.peer.push_back(r.setDirect / 1e6);
    }
    std::printf("scene of %zu objects, millions of calls per second (direct C++ scans the vector)\n", n);
    PrintTurns("FindObject through the table against a scan", find, "M calls/s", 2);
    PrintTurns("SetPosition through the table against a scan", set, "M calls/s", 2);
    // Ten times the rounds on a tenth of the objects keeps the call count equal: 1,000 * 50 =
    // 10,000 * 5.
    const Result small = Run(n / 10, 50);
    // The small rate is in calls per second, hence 1e9; the median is already in millions, hence
    // 1e3. A median of 20 prints 50 ns.
    std::printf("FindObject through the table: %.1f ns per call at %zu objects, %.1f ns at %zu\n",
                1e9 / small.findTable, n / 10, 1e3 / find.Ours().median, n);
    const std::string scene = std::to_string(n) + " objects, against a scan";
    TableRow("host calls, FindObject, " + scene, Cell(find.Ours(), "M calls/s", 2), Cell(find.Peer(), "M calls/s", 2),
             find.Ratio(), ">= 1.00");
    TableRow("host calls, SetPosition, " + scene, Cell(set.Ours(), "M calls/s", 2), Cell(set.Peer(), "M calls/s", 2),
             set.Ratio(), ">= 1.00");
    return 0;
}
