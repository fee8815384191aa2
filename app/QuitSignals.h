#pragma once

namespace App {

// SIGINT and SIGTERM ask the game to quit the way closing its window does (a headless match
// leaves as the player would, with its reward and report), instead of killing it in the middle
// of a save. Installed once, before any window exists; the frame loops poll the request.
void InstallQuitSignals();
bool QuitSignalled();

}  // namespace App
