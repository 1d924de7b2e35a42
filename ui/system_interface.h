// What the document layer asks of its host besides drawing: diagnostics.
#pragma once

#include <string>

namespace ui {

enum class LogType { Error, Warning, Info };

class SystemInterface {
public:
    virtual ~SystemInterface() = default;
    // One line on standard error.
    virtual void LogMessage(LogType type, const std::string& message);
};

// Sends a message through the registered system interface (standard error without one).
void Log(LogType type, const std::string& message);

}  // namespace ui
