/*
 * Loads documents, passes size changes and drawing on to them, and turns a mouse press and release
 * into a click. A document joins the list only after its size, nesting and parse checks succeed,
 * so the other methods work on parsed documents. List order is paint order: Render walks it
 * forwards and hit testing backwards, so the document loaded last is on top. Update must run
 * before Render for changes to show.
 */
#include "ui/context.h"

#include <litehtml.h>

#include <algorithm>

#include "core/files/file_read.h"
#include "ui/core_state.h"
#include "ui/nesting.h"
#include "ui/system_interface.h"

namespace ui {

namespace {

// Tries each ancestor of a from the inside out, starting with a itself, so the first match is the
// nearest one. Returns null when the two share no root or either is null.
std::shared_ptr<litehtml::element> CommonAncestor(const std::shared_ptr<litehtml::element>& a,
                                                  const std::shared_ptr<litehtml::element>& b) {
    for (auto x = a; x; x = x->parent())
        for (auto y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}

}  // namespace

Context::~Context() { documents_.clear(); }

Document* Context::LoadDocument(const std::string& path) {
    std::string source;
    const ReadResult read = ReadRegularFile(path, source, fileLimits::kDocument, nullptr);
    if (read == ReadResult::TooLarge) {
        Log(LogType::Error,
            "Document '" + path + "' is longer than " + std::to_string(fileLimits::kDocument) + " bytes");
        return nullptr;
    }
    if (read != ReadResult::Ok) {
        Log(LogType::Error, "Could not load document '" + path + "'");
        return nullptr;
    }
    // Checked on the raw text before a tree is built, because tree walks such as FindById recurse
    // once per level and a deep document could exhaust the stack.
    if (NestingDepth(source) > kMaxNestingDepth) {
        Log(LogType::Error, "Document '" + path + "' nests elements deeper than " +
                                std::to_string(kMaxNestingDepth) + " levels");
        return nullptr;
    }
    // The constructor is private and Context is a friend, so make_unique cannot be used here.
    std::unique_ptr<Document> document(new Document(*this, path));
    std::string refusal;
    if (!document->Parse(source, refusal)) {
        Log(LogType::Error, refusal.empty() ? "Could not parse document '" + path + "'" : refusal);
        return nullptr;
    }
    documents_.push_back(std::move(document));
    // The pointer stays valid when the vector grows, since the vector moves only the owning
    // pointers. It ends with UnloadDocument or the context.
    return documents_.back().get();
}

void Context::UnloadDocument(Document* document) {
    // Drops the remembered press, so a later release never compares against a freed document.
    if (pressedDocument_ == document) pressedDocument_ = nullptr;
    std::erase_if(documents_, [&](const auto& d) { return d.get() == document; });
}

void Context::SetDimensions(Vector2i size) {
    // A size with a zero or negative side is ignored and the old one stays. Documents learn of a
    // new size at the next Update.
    if (size.x > 0 && size.y > 0) size_ = size;
}

bool Context::Update() {
    for (auto& document : documents_) document->Update(size_);
    return true;
}

bool Context::Render() {
    detail::State& state = detail::GetState();
    if (!state.render) return false;
    const TextureHandle atlas = state.fonts.Atlas().Texture(*state.render);
    for (const auto& document : documents_)
        if (document->IsVisible()) document->Render(*state.render, atlas);
    return true;
}

Document* Context::DocumentUnderMouse(std::shared_ptr<litehtml::element>& element) const {
    if (mouse_.x < 0 || mouse_.y < 0 || mouse_.x >= size_.x || mouse_.y >= size_.y) return nullptr;
    for (auto it = documents_.rbegin(); it != documents_.rend(); ++it) {
        if (!(*it)->IsVisible()) continue;
        // The out parameter is overwritten for each visible document tried, so after a miss on all
        // of them it is null.
        if ((element = (*it)->ElementAt(mouse_.x, mouse_.y))) return it->get();
    }
    return nullptr;
}

void Context::ProcessMouseMove(int x, int y) { mouse_ = Vector2i{x, y}; }

void Context::ProcessMouseButtonDown(int button) {
    if (button != 0) return;
    std::shared_ptr<litehtml::element> element;
    pressedDocument_ = DocumentUnderMouse(element);
    pressed_ = element;
}

void Context::ProcessMouseButtonUp(int button) {
    if (button != 0) return;
    std::shared_ptr<litehtml::element> element;
    Document* document = DocumentUnderMouse(element);
    // The press is held weakly: if its element was destroyed before the release, the lock is null
    // and no click follows. The press state is cleared before Dispatch, so one press gives at most
    // one click even if a listener feeds in more input.
    const auto pressed = pressed_.lock();
    Document* pressedDocument = pressedDocument_;
    pressedDocument_ = nullptr;
    pressed_.reset();
    if (!document || document != pressedDocument || !pressed) return;
    // Pressing on a button's label and releasing on its icon clicks the button, their nearest
    // shared ancestor.
    if (auto target = CommonAncestor(pressed, element)) document->Dispatch(target, "click");
}

}  // namespace ui
