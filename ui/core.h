// The document layer as a whole: its interfaces, fonts and contexts.
#pragma once

#include <string>

#include "ui/context.h"
#include "ui/document.h"
#include "ui/element.h"
#include "ui/font_engine.h"
#include "ui/render_interface.h"
#include "ui/system_interface.h"

namespace ui {

// Both interfaces stay owned by the caller and must outlive Shutdown.
void SetRenderInterface(RenderInterface* render);
void SetSystemInterface(SystemInterface* system);
RenderInterface* GetRenderInterface();
SystemInterface* GetSystemInterface();

// False without a render interface or when the font library cannot start.
bool Initialise();
// Destroys every context with its documents and releases their geometry and textures.
void Shutdown();
bool IsInitialised();

bool LoadFontFace(const std::string& path, bool fallbackFace = false, FontWeight weight = FontWeight::Auto,
                  int faceIndex = 0);
// Null before Initialise, for an empty or taken name, or a size below 1 x 1.
Context* CreateContext(const std::string& name, Vector2i dimensions);
Context* GetContext(const std::string& name);

}  // namespace ui
