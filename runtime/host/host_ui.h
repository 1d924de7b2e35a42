// Host functions on the level's user-interface document: click bindings, texts and images.
// Each fails (false, no effect) on a null context, null or empty ids and null arguments.
#pragma once

#include <string>
#include <string_view>

#include "KXAPI/KXAPI.h"

namespace KXAPIHost {

struct Context;

bool BindUIFunction(void* ctx, KXAPI_UICallback function, const char* elementId);
bool SetText(void* ctx, const char* text, const char* elementId);
bool SetImage(void* ctx, const char* imagePath, const char* elementId);
// Removes every listener of the module from its element and empties the binding list.
void ClearUIBindings(Context* ctx);

// The text as markup that shows it literally: "<", ">" and "&" become entities.
std::string EscapeUIText(std::string_view text);

}  // namespace KXAPIHost
