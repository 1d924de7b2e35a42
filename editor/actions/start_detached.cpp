/*
 * Refuses an empty command, hands any other to spawn::Start and turns a negative result into a
 * message with the program's name and the system's error text.
 */
#include <cstring>

#include "editor/actions/dialog_actions.h"
#include "editor/spawn.h"

namespace dialogs {

bool StartDetached(const std::vector<std::string>& argv, std::string& error) {
    error.clear();
    if (argv.empty()) {
        error = "Nothing to start";
        return false;
    }
    int failure = 0;
    if (spawn::Start(argv, true, failure) < 0) {
        error = "Failed to start " + argv[0] + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

}  // namespace dialogs
