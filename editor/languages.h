// The editor's interface string table: 130 labels in English, Swedish and Russian, addressed
// by index (global instance l). Every label is read from the active column.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class Languages {
public:
    static constexpr size_t kLabelCount = 130;
    enum Language : int { English = 0, Swedish = 1, Russian = 2 };

    Languages();
    ~Languages();

    // Copies the column of language into active and makes it current; false for an unknown language.
    bool SetLanguage(int language);
    // The column of a language, or an empty list for an unknown one.
    const std::vector<std::string>& Column(int language) const;

    int current = English;
    std::vector<std::string> active;
    std::vector<std::string> english;
    std::vector<std::string> swedish;
    std::vector<std::string> russian;
};

extern Languages l;
