// The first frame with a large imported mesh in material zones: the player's renderer drawing a
// 1M-vertex grid whose positions lie in three zones, against the same grid without zones (one
// batch). The first draw builds the mesh buffers and the material batches; runs of the two are
// taken in turns with fresh mesh ids and their medians compared. Before that, the split of the
// triangles by material alone at the sizes it once took seconds for.
//   bench_zoned_mesh [installation folder] [runs]   (default: the build's bin/, 5 runs)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/frame_timing.h"
#include "bench/install_folder.h"
#include "bench/table_row.h"
#include "bench/turns.h"
#include "core/render/material_split.h"
#include "core/render/pipeline.h"
#include "runtime/camera.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// A side x side grid of vertices over the x-z plane, two triangles per cell, as an imported type.
shapeProp Grid(int side, bool zoned) {
    shapeProp s;
    s.type = 10;
    s.name = "grid";
    s.scale = {8, 8, 8};
    const float step = 2.0f / static_cast<float>(side - 1);
    s.vert.reserve(static_cast<size_t>(side) * side);
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) s.vert.push_back({-1 + x * step, 0, -1 + z * step, 1});
    for (int z = 0; z + 1 < side; ++z)
        for (int x = 0; x + 1 < side; ++x) {
            const uint32_t i = static_cast<uint32_t>(z * side + x), right = i + 1, down = i + side;
            s.indices.insert(s.indices.end(), {i, down, right, right, down, down + 1});
        }
    if (zoned) {
        // Every position in zone 2, the left and right thirds also in zones 0 and 1, which come first.
        std::vector<float3>& all = s.MatZones[2];
        for (const float4& v : s.vert) {
            all.push_back({v.x, v.y, v.z});
            if (v.x < -0.33f) s.MatZones[0].push_back({v.x, v.y, v.z});
            if (v.x > 0.33f) s.MatZones[1].push_back({v.x, v.y, v.z});
        }
        s.MatAssignments = {{-1, 0}, {0, 1}, {1, 2}, {2, 0}};
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = InstallationFolder(argc, argv, 1).string();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    std::printf("material split alone\n  vertices  zoned ms  without zones ms\n");
    for (int side : {120, 200, 300, 400, 1000}) {
        const shapeProp zoned = Grid(side, true), plain = Grid(side, false);
        auto start = Clock::now();
        const size_t batches = pipeline::SplitByMaterial(zoned).size();
        const double z = Since(start);
        start = Clock::now();
        pipeline::SplitByMaterial(plain);
        std::printf("  %8d  %8.1f  %16.1f  (%zu batches)\n", side * side, z, Since(start), batches);
    }

    BenchWindow bench;
    if (!bench.Open("bench_zoned_mesh", kWidth, kHeight)) return 1;
    windowState::currentShape = -1;
    pipeline::s_Variant = pipeline::Variant::Player;
    std::vector<materialProp> materials(3);
    materials[1].color = {0.8f, 0.2f, 0.2f};
    materials[2].color = {0.2f, 0.2f, 0.8f};
    const gfx::SwapChainDesc& desc = bench.swapChain->GetDesc();
    gfx::RefPtr<gfx::PipelineState> lit = pipeline::Initialize(bench.device.get(), desc.ColorBufferFormat,
                                                               desc.DepthBufferFormat, root.c_str(), materials);
    if (!lit) {
        std::fprintf(stderr, "bench_zoned_mesh: renderer set-up failed\n");
        return 1;
    }
    shapeProp light;
    light.type = 6;  // directional light
    CameraState camera;
    camera.position = {0, 9, -9};
    camera.forward = {0, -0.7071f, 0.7071f};
    camera.up = {0, 0.7071f, 0.7071f};
    camera.projection = camera::Projection(60, kWidth, kHeight);
    const float4x4 viewProj = camera::View(camera) * camera.projection;

    // Milliseconds from a mesh the renderer has not seen to its first frame on the screen.
    auto firstFrame = [&](bool zoned) {
        std::vector<shapeProp> scene{light, Grid(1000, zoned)};
        const auto start = Clock::now();
        pipeline::RenderToTargets(lit, bench.context.get(), bench.swapChain->GetCurrentBackBufferRTV(),
                                  bench.swapChain->GetDepthBufferDSV(), kWidth, kHeight, viewProj, bench.device.get(),
                                  scene, materials);
        glfwSwapBuffers(bench.window);
        glFinish();
        return Since(start);
    };
    const Turns t = InTurns(runs, [&] { return firstFrame(true); }, [&] { return firstFrame(false); });
    PrintTurns("first frame of a 1M-vertex mesh in 3 zones, against it without zones", t, "ms");
    TableRow("first frame, 1M-vertex mesh in 3 zones, against it without zones", Cell(t.Ours(), "ms"),
             Cell(t.Peer(), "ms"), t.Ratio(), "none");
    lit.reset();
    pipeline::Shutdown();
    return 0;
}
