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
#include "runtime/camera.h"
#include "runtime/host/host_table.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<shapeProp> MakeScene(size_t n) {
    std::vector<shapeProp> scene(n);
    for (size_t i = 0; i < n; ++i) scene[i].name = "Object" + std::to_string(i);
    return scene;
}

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
    ctx.scene = &scene;
    ctx.camera = &camera;
    const KXAPI_HostTable table = KXAPIHost::BuildHostTable(ctx);
    const size_t calls = n * rounds;
    uint64_t sink = 0;
    const float p[3] = {1, 2, 3};

    Result r{};
    r.findTable = CallsPerSecond(calls, [&] {
        for (size_t k = 0; k < rounds; ++k)
            for (const std::string& name : names) sink += table.FindObject(table.context, name.c_str());
    });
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
    const Result big = Run(n, 5);
    std::printf("scene of %zu objects, calls per second (direct C++ scans the vector)\n", n);
    std::printf("FindObject   table %12.0f   direct %12.0f   table/direct %.2f\n", big.findTable, big.findDirect,
                big.findTable / big.findDirect);
    std::printf("SetPosition  table %12.0f   direct %12.0f   table/direct %.2f\n", big.setTable, big.setDirect,
                big.setTable / big.setDirect);
    const Result small = Run(n / 10, 50);
    std::printf("FindObject through the table: %.1f ns per call at %zu objects, %.1f ns at %zu\n",
                1e9 / small.findTable, n / 10, 1e9 / big.findTable, n);
    const std::string scene = std::to_string(n) + " objects, against a scan";
    TableRow("host calls, FindObject, " + scene, Figure(big.findTable / 1e6, "M calls/s", 2),
             Figure(big.findDirect / 1e6, "M calls/s", 2), big.findTable / big.findDirect, ">= 1.00");
    TableRow("host calls, SetPosition, " + scene, Figure(big.setTable / 1e6, "M calls/s", 2),
             Figure(big.setDirect / 1e6, "M calls/s", 2), big.setTable / big.setDirect, ">= 1.00");
    return 0;
}
