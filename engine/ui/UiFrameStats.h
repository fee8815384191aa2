#pragma once

namespace Engine {

// What the last drawn frame of the UI put into its draw lists (for tests and diagnostics).
struct UiFrameStats {
    int Widgets = 0;     // laid-out widget objects
    int Images = 0;      // images drawn
    int Texts = 0;       // texts drawn (non-empty)
    int Glyphs = 0;      // characters of those texts that the fonts drew
    int DrawCommands = 0;
    int Vertices = 0;
    int Indices = 0;
};

}  // namespace Engine
