// Release steps of a program's start-up, run in reverse order of creation.
#pragma once

#include <functional>
#include <utility>
#include <vector>

class CleanupStack {
public:
    void Push(std::function<void()> release) { steps_.push_back(std::move(release)); }
    // Runs every step, newest first, and forgets them.
    void RunAll() {
        while (!steps_.empty()) {
            auto step = std::move(steps_.back());
            steps_.pop_back();
            step();
        }
    }

private:
    std::vector<std::function<void()>> steps_;
};
