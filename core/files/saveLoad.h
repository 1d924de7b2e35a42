// Reading and writing of the project files (level, project settings, object-init) and import
// of mesh files (global instance sl). Status-reporting operations leave their outcome in
// message and failed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/scene/scene.h"
#include "core/system/error_handler.h"

namespace gfx {
class Device;
class Context;
}  // namespace gfx

class saveLoad {
public:
    using json = nlohmann::json;

    std::string message;  // text of the last failure
    bool failed = false;

    // --- Level writer ---------------------------------------------------------------
    // Writes project/Levels/level.json. Works on its own copies; never throws.
    void saveLevel(std::vector<shapeProp> shapes, std::string project, std::string level, std::string abi,
                   int32_t shadowMap, std::vector<int32_t> objects, std::string uiPath, std::string fontPath,
                   std::vector<materialProp> materials, std::vector<std::string> sounds);
    // Refuses unsavable content, then writes the level text safely; exceptions pass to saveLevel.
    void FileSaver(std::vector<shapeProp> shapes, std::string project, std::string level, std::string abi,
                   int32_t shadowMap, std::vector<int32_t> objects, std::string uiPath, std::string fontPath,
                   std::vector<materialProp> materials, std::vector<std::string> sounds);

    static json float4ArrayToJson(const std::vector<float4>& values);
    static json float3ArrayToJson(const std::vector<float3>& values);
    static json float2ArrayToJson(const std::vector<float2>& values);
    static json float3ToJson(const float3& value);
    static json matZonesToJson(const std::unordered_map<int32_t, std::vector<float3>>& zones);
    static json matAssignmentsToJson(const std::unordered_map<int32_t, int32_t>& assignments);
    static json materialToJson(const materialProp& material);
    static json materialsToJson(const std::vector<materialProp>& materials);
    static json animationDataToJson(const shapeProp& shape);
    // A refusal text when the shape or material holds a NaN or infinity (no JSON form), else "".
    static std::string nonFiniteRefusal(const shapeProp& shape);
    static std::string nonFiniteRefusal(const materialProp& material);
    static std::string nonFiniteRefusal(const std::vector<materialProp>& materials);  // the first one
    // The text of a project file: four-space indentation, strict UTF-8.
    static std::string serialize(const json& document);
    // The first refusal of a level's content: a shape with incomplete geometry or non-finite
    // values, then a material with non-finite values; "" when it can be saved.
    static std::string levelRefusal(const std::vector<shapeProp>& shapes, const std::vector<materialProp>& materials);

    struct LevelContents;
    // The level and object-init texts, streamed without building a document, in the form of
    // serialize: whole, or handed to out in pieces of about 1 MiB as they are made. Strings that
    // are not valid UTF-8 raise the library's error.
    static std::string levelText(const LevelContents& level);
    static void levelText(const LevelContents& level, const std::function<void(std::string_view)>& out);
    static std::string objectInitText(const std::vector<shapeProp>& shapes, const std::vector<materialProp>& materials,
                                      const std::vector<std::string>& sounds);
    static void objectInitText(const std::vector<shapeProp>& shapes, const std::vector<materialProp>& materials,
                               const std::vector<std::string>& sounds,
                               const std::function<void(std::string_view)>& out);

    // --- Level reader ---------------------------------------------------------------
    // What a level without "materials" or "sounds" leaves in that list. The two readers differ
    // only in this, and the way each takes the two lists selects it.
    enum class MissingLists {
        Reset,  // the Default material alone, no sounds: the editor's reader (lists by reference)
        Keep,   // the lists passed in: the player's reader (lists by pointer, defined in runtime/)
    };

    // The editor's reader (MissingLists::Reset).
    // Reads project/Levels/level.json into the outputs; on failure they stay as they were.
    void loadLevel(std::vector<shapeProp>& scene, const std::string& project, const std::string& level,
                   std::string& abi, int32_t& shadowMap, std::vector<int32_t>& objects, std::string& uiPath,
                   std::string& fontPath, std::vector<materialProp>& materials, std::vector<std::string>& sounds);
    // Converts a parsed level document; throws the JSON library's errors and replaces the
    // outputs only when it completes.
    void FileLoader(const json& document, std::vector<shapeProp>& scene, std::string& abi, int32_t& shadowMap,
                    std::vector<int32_t>& objects, std::string& uiPath, std::vector<materialProp>& materials,
                    std::vector<std::string>& sounds, std::string& fontPath);

    // The player's reader (MissingLists::Keep): a null pointer means that list is neither read
    // nor written.
    void loadLevel(std::vector<shapeProp>& scene, const std::string& project, const std::string& level,
                   std::string& abi, int32_t& shadowMap, std::vector<int32_t>& objects, std::string& uiPath,
                   std::string& fontPath, std::vector<materialProp>* materials, std::vector<std::string>* sounds);
    void FileLoader(const json& document, std::vector<shapeProp>& scene, std::string& abi, int32_t& shadowMap,
                    std::vector<int32_t>& objects, std::string& uiPath, std::vector<materialProp>* materials,
                    std::vector<std::string>* sounds, std::string& fontPath);

    // Everything a level document converts to.
    struct LevelContents {
        std::vector<shapeProp> shapes;
        std::string abi;
        int32_t shadowMap = 1024;
        std::vector<int32_t> objects;
        std::string uiPath;
        std::vector<materialProp> materials;
        std::vector<std::string> sounds;
        std::string fontPath;
    };
    // The conversion shared by both readers. With MissingLists::Keep a document without
    // "materials" starts from keptMaterials when given and not empty (else the Default
    // material), and one without "sounds" keeps keptSounds when given (else none); with
    // MissingLists::Reset the kept lists are not looked at.
    static LevelContents convertLevel(const json& document, int32_t shadowMap, const std::string& uiPath,
                                      MissingLists missing, const std::vector<materialProp>* keptMaterials = nullptr,
                                      const std::vector<std::string>* keptSounds = nullptr);
    // Replaces the outputs with a converted level; a null list pointer leaves that list alone.
    static void assignLevel(LevelContents&& level, std::vector<shapeProp>& scene, std::string& abi,
                            int32_t& shadowMap, std::vector<int32_t>& objects, std::string& uiPath,
                            std::vector<materialProp>* materials, std::vector<std::string>* sounds,
                            std::string& fontPath);
    // The steps of both readers' loadLevel: status, name rule, open, read and convert the text,
    // report. The outputs are replaced only when the level reads; a null list pointer leaves
    // that list alone.
    void loadLevelWith(const std::string& project, const std::string& level, MissingLists missing,
                       std::vector<shapeProp>& scene, std::string& abi, int32_t& shadowMap,
                       std::vector<int32_t>& objects, std::string& uiPath, std::vector<materialProp>* materials,
                       std::vector<std::string>* sounds, std::string& fontPath);
    // The name rule of level files: non-empty project; level one path component, not "." or "..".
    static bool validLevelName(const std::string& project, const std::string& level);
    static std::filesystem::path levelPath(const std::string& project, const std::string& level);
    static materialProp defaultMaterial();

    static std::vector<float4> readFloat4Arr(const json& object, const char* key, const std::vector<float4>& def);
    static std::vector<float3> readFloat3Arr(const json& object, const char* key, const std::vector<float3>& def);
    static std::vector<float2> readFloat2Arr(const json& object, const char* key, const std::vector<float2>& def);
    static std::vector<uint32_t> readUint32Arr(const json& object, const char* key,
                                               const std::vector<uint32_t>& def);
    static float3 readFloat3(const json& object, const char* key, const float3& def);
    static std::unordered_map<int32_t, std::vector<float3>> readMatZones(const json& object, const char* key);
    static std::unordered_map<int32_t, int32_t> readMatAssignments(const json& object, const char* key);
    static std::vector<materialProp> readMat(const json& object, const char* key,
                                             const std::vector<materialProp>& def);
    static int32_t readShapeType(const json& value);
    static void readAnimationData(const json& shapeObject, shapeProp& shape);
    // The same on the value of "gltfAnimationData" (nullptr when absent).
    static void readAnimationSection(const json* section, shapeProp& shape);

    // --- Project folder, project settings and object-init files ----------------------
    static void DirectoriesChecker(const std::string& project);
    static std::filesystem::path projectSettingsPath(const std::string& project);
    static std::filesystem::path objectInitPath(const std::string& project);
    void PSCreator(const std::string& project, ErrorHandler handler, const std::string& level);
    std::string PSLReader(const std::string& project, ErrorHandler handler);
    // The start level from a project settings text, or false with the fatal message.
    static bool parseProjectSettings(std::istream& in, std::string& level, std::string& error);
    void LCreator(const std::string& project, ErrorHandler handler, const std::string& level);
    // PSCreator and LCreator without the fatal box: "" once the file is written, else the
    // message they show (the level creator sets the status as LCreator does); reason receives
    // the system's text when the file itself could not be written.
    static std::string createProjectSettings(const std::string& project, const std::string& level,
                                             std::string& reason);
    std::string createLevelFile(const std::string& project, const std::string& level, std::string& reason);
    void saveOInit(const std::vector<shapeProp>& shapes, const std::vector<materialProp>& materials,
                   const std::vector<std::string>& sounds, const std::string& project);
    void loadOInit(std::vector<shapeProp>& shapes, std::vector<materialProp>& materials,
                   std::vector<std::string>& sounds, const std::string& project);
    // Maps the older list names, supplies empty "materials" and "sounds" and converts the
    // document into the three lists; throws the JSON library's errors.
    void readOInitDocument(json& document, std::vector<shapeProp>& shapes, std::vector<materialProp>& materials,
                           std::vector<std::string>& sounds);

    // --- Mesh import -----------------------------------------------------------------
    // Fills shape from an OBJ, glTF or GLB file and registers the file name as a new shape type.
    // All or nothing: on failure the shape and the shape-type list are unchanged. The device and
    // context are not used; the renderer builds its buffers from the shape later.
    static bool ImportMesh(const std::string& path, shapeProp& shape, gfx::Device* device = nullptr,
                           gfx::Context* context = nullptr);
    // The glTF and GLB part of ImportMesh.
    static bool importGltfMesh(const std::string& path, shapeProp& shape);

private:
    void clearStatus() {
        message.clear();
        failed = false;
    }
    void fail(std::string text) {
        message = std::move(text);
        failed = true;
    }
};

extern saveLoad sl;
