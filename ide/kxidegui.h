// The script editor's interface: one full-window text field, the "Menu" window and the
// "Load File" dialog.
#pragma once

#include <string>

class kxidegui {
public:
    int editorWindowFlags = 0x3F;  // no title bar, resize, move, scroll bar, mouse scrolling, collapse
    int menuWindowFlags = 0x3E;    // the same with a title bar
    bool running = true;
    bool menuVisible = false;
    std::string text = "int main()\n{\n\t\n}";  // the field's text (see FieldText)
    std::string path;                            // the file that "Save" writes

    // Remembers the path, then reads the file into the text.
    void LoadFile(const std::string& file);
    // Writes the text to the remembered path.
    void SaveFile();
    // Draws one frame of the interface and runs the commands chosen in it.
    void render();

private:
    void RenderMenu();
    void RenderLoadDialog();
    void RenderSaveFailure();

    std::string loadName_;   // "File name" of the "Load File" dialog
    bool openLoadDialog_ = false;
    std::string saveError_;  // why the last save failed, shown until confirmed
    bool openSaveFailure_ = false;
};

extern kxidegui fg;
