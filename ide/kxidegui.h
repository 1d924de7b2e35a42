// The script editor's interface: one full-window text field, the "Menu" window and the
// "Load File" dialog.
#pragma once

#include <string>

#include "core/render/save_prompts.h"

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
    // Writes the text to the remembered path; true when it was written.
    bool SaveFile();
    // Draws one frame of the interface and runs the commands chosen in it.
    void render();
    // The text differs from what the file held when it was read or last written (tabs count as
    // the two spaces the field turns them into).
    bool HasUnsavedText() const;
    // Ends the program (the window's close button, a quit request, "Exit"); with unsaved text
    // the question to save, discard or go back is asked first.
    void RequestExit();

private:
    // What waits for the answer to the question about unsaved text.
    enum class Leaving { None, Exit, Open };

    void RenderMenu();
    void RenderLoadDialog();
    void RenderSaveFailure();
    void RenderUnsavedQuestion();
    // Leaves by way, asking first when the text is unsaved.
    void Leave(Leaving way);
    void Go(Leaving way);

    std::string loadName_;   // "File name" of the "Load File" dialog
    bool openLoadDialog_ = false;
    std::string saveError_;  // why the last save failed, shown until confirmed
    bool openSaveFailure_ = false;
    std::string savedText_ = text;  // the text as the file holds it
    Leaving leaving_ = Leaving::None;
    bool askUnsaved_ = false;
    savePrompts::Notice savedNotice_;
};

extern kxidegui fg;
