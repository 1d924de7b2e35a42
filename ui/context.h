// A drawing surface with its documents and the pointer input they receive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/document.h"
#include "ui/render_interface.h"

namespace ui {

class Context {
public:
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const std::string& GetName() const { return name_; }
    // Reads a document file; null, with a line through the system interface, when it is not a
    // regular file, is longer than fileLimits::kDocument, nests too deeply, or one of its style
    // sheets is refused (ui/style_limits.h). The context owns the document.
    Document* LoadDocument(const std::string& path);
    void UnloadDocument(Document* document);

    void SetDimensions(Vector2i size);
    Vector2i GetDimensions() const { return size_; }

    // Lays out and rebuilds the drawing of documents that changed.
    bool Update();
    bool Render();

    // Pointer input in surface pixels. Button 0 is the left button; a press and a release over
    // the document make a "click" on their nearest common element, which bubbles to the root.
    void ProcessMouseMove(int x, int y);
    void ProcessMouseButtonDown(int button);
    void ProcessMouseButtonUp(int button);

private:
    friend Context* CreateContext(const std::string& name, Vector2i dimensions);
    Context(std::string name, Vector2i size) : name_(std::move(name)), size_(size) {}
    Document* DocumentUnderMouse(std::shared_ptr<litehtml::element>& element) const;

    std::string name_;
    Vector2i size_;
    Vector2i mouse_{-1, -1};
    std::vector<std::unique_ptr<Document>> documents_;
    Document* pressedDocument_ = nullptr;
    std::weak_ptr<litehtml::element> pressed_;
};

}  // namespace ui
