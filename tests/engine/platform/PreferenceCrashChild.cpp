// A helper program of the preference store tests.
//   loop DIR  opens the store in DIR and saves iteration after iteration of the crash pattern,
//             reporting "S k" before each save and "D k" after it, until killed.
//   hold DIR  opens the store in DIR, reports "READY" and waits until its input closes.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "PreferenceCrashPattern.h"
#include "engine/platform/PreferenceStoreInUseError.h"

namespace {
void Report(const std::string& line) {
    const std::string text = line + "\n";
    // One write per line: the parent sees whole lines, and nothing waits in a buffer.
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) _exit(3);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    try {
        Engine::PreferenceStore store(argv[2]);
        if (store.WasReset()) Report("RESET");
        Report("READY");
        if (mode == "hold") {
            char c;
            while (::read(STDIN_FILENO, &c, 1) > 0) {
            }
            return 0;
        }
        for (int k = store.GetInt("iter", 0) + 1;; ++k) {
            PreferenceCrashPattern::Apply(store, k);
            Report("S " + std::to_string(k));
            if (!store.Save()) return 4;
            Report("D " + std::to_string(k));
        }
    } catch (const Engine::PreferenceStoreInUseError& e) {
        Report(std::string("INUSE ") + e.what());
        return 5;
    } catch (const std::exception& e) {
        Report(std::string("ERROR ") + e.what());
        return 1;
    }
}
