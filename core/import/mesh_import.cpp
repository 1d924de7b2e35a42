// saveLoad::ImportMesh: dispatch by extension, whole-file reading and the all-or-nothing commit.
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "core/files/file_read.h"
#include "core/files/saveLoad.h"
#include "core/import/gltf_reader.h"
#include "core/import/obj_reader.h"

namespace {

std::string FileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Extension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

// A file's bytes; the buffer is not cleared before the read fills it.
struct FileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    std::string_view View() const { return {data.get(), size}; }
};

// Reads a regular file whole; folders, FIFOs and devices are refused without blocking.
bool ReadWholeFile(const std::string& path, FileBytes& out) {
    RegularFile file;
    if (file.Open(path) != ReadResult::Ok) return false;
    out.data = std::make_unique_for_overwrite<char[]>(file.Size());
    out.size = file.Size();
    return file.Read(out.data.get(), out.size) == ReadResult::Ok;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The mesh parts and the glTF parts, moved between the reader's records and shapes, which name
// them alike.
template <class From>
void MoveMeshParts(From& from, shapeProp& to) {
    to.vert = std::move(from.vert);
    to.indices = std::move(from.indices);
    to.VColors = std::move(from.VColors);
    to.UV = std::move(from.UV);
    to.MatZones = std::move(from.MatZones);
    to.MatAssignments = std::move(from.MatAssignments);
}

template <class From>
void MoveGltfParts(From& from, shapeProp& to) {
    to.nodes = std::move(from.nodes);
    to.scenes = std::move(from.scenes);
    to.skins = std::move(from.skins);
    to.bones = std::move(from.bones);
    to.animations = std::move(from.animations);
    to.activeSceneIndex = from.activeSceneIndex;
}

// Registers the file as a shape type and moves the imported parts into the shape. Values the
// level writer refuses (NaN, infinity) never get this far: each reader refuses them where it
// reads them. The append is the only step that can fail, and it comes first. An OBJ file leaves
// the glTF parts of the shape as they are.
bool CommitMesh(shapeProp&& imported, const std::string& fileName, shapeProp& shape, bool gltf) {
    shape.type = type.Append(fileName);
    MoveMeshParts(imported, shape);
    if (gltf) MoveGltfParts(imported, shape);
    return true;
}

}  // namespace

bool saveLoad::ImportMesh(const std::string& path, shapeProp& shape, gfx::Device*, gfx::Context*) {
    const std::string fileName = FileName(path);
    const std::string ext = Extension(fileName);
    if (ext == ".gltf" || ext == ".glb" || ext == ".GLTF" || ext == ".GLB") return importGltfMesh(path, shape);
    try {
        if (ext != ".obj") return false;
        FileBytes text;
        meshImport::MeshData mesh;
        if (!ReadWholeFile(path, text) || !meshImport::ReadObj(text.View(), mesh)) return false;
        mesh.MatAssignments.clear();
        shapeProp imported;
        MoveMeshParts(mesh, imported);
        return CommitMesh(std::move(imported), fileName, shape, false);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

bool saveLoad::importGltfMesh(const std::string& path, shapeProp& shape) {
    try {
        FileBytes bytes;
        meshImport::GltfData data;
        if (path.empty() || !ReadWholeFile(path, bytes) || !meshImport::ReadGltf(bytes.View(), FolderOf(path), data))
            return false;
        shapeProp imported;
        MoveMeshParts(data.mesh, imported);
        MoveGltfParts(data, imported);
        return CommitMesh(std::move(imported), FileName(path), shape, true);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}
