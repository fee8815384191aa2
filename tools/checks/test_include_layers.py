#!/usr/bin/env python3
"""Cases for include_layers.py, each on a small tree of its own in a temporary folder."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import include_layers  # noqa: E402

# A tree that is sound: every arrow points down and the link dependencies match.
SOUND = {
    "engine/core/Component.h": '#include "engine/core/FieldVisitor.h"\n#include "engine/math/Vector3.h"\n',
    "engine/core/FieldVisitor.h": "",
    "engine/math/Vector3.h": "",
    "engine/data/TreeBuilder.cpp": '#include "engine/core/Component.h"\n',
    "engine/input/InputSystem.cpp": '#include "engine/input/IUiInputTarget.h"\n#include <vector>\n',
    "engine/input/IUiInputTarget.h": "",
    "engine/ui/UiSystem.h": '#include "engine/input/IUiInputTarget.h"\n#include "UiSystem.h"\n',
    "engine/CMakeLists.txt": "thicket_engine_depends(thicket_engine_data thicket_engine_core)\n",
    "engine/ui/CMakeLists.txt": "thicket_engine_depends(thicket_engine_ui thicket_engine_core thicket_engine_input)\n",
    "engine/input/CMakeLists.txt": "thicket_engine_depends(thicket_engine_input thicket_engine_core)\n",
    "game/Character/Character.h": '#include "engine/core/Component.h"\n#include "Weapons/Weapon.h"\n',
    "game/Weapons/Weapon.h": "",
    "app/main.cpp": '#include "Character/Character.h"\n#include "engine/ui/UiSystem.h"\n',
}

# (what is changed, files added or replaced, the text a fault must hold; None: no fault)
CASES = [
    ("sound tree", {}, None),
    ("core includes data", {"engine/core/Runtime.h": '#include "engine/data/TreeBuilder.h"\n'},
     "engine/core must not include engine/data"),
    ("input includes the UI", {"engine/input/InputSystem.cpp": '#include "engine/ui/UiSystem.h"\n'},
     "engine/input must not include engine/ui"),
    ("a relative include that points up", {"engine/core/Odd.cpp": '#include "../ui/UiSystem.h"\n'},
     "engine/core must not include engine/ui"),
    ("engine includes the game", {"engine/core/Bad.cpp": '#include "Character/Character.h"\n'},
     "engine must not include game"),
    ("game includes the program", {"game/Weapons/Weapon.h": '#include "app/AppOptions.h"\n'},
     "game must not include app"),
    ("an engine folder missing from the table", {"engine/telepathy/Mind.h": ""},
     "engine/telepathy: not in the layer table"),
    ("a link dependency that points up",
     {"engine/input/CMakeLists.txt": "thicket_engine_depends(thicket_engine_input thicket_engine_core thicket_engine_ui)\n"},
     "engine/input: links thicket_engine_ui"),
    ("an include arrow without its link dependency",
     {"engine/ui/CMakeLists.txt": "thicket_engine_depends(thicket_engine_ui thicket_engine_core)\n"},
     "engine/ui includes engine/input but its library does not link thicket_engine_input"),
    ("a link dependency reached through another library",
     {"engine/ui/CMakeLists.txt": "thicket_engine_depends(thicket_engine_ui thicket_engine_input)\n"}, None),
]


def build(root, files):
    for relative, text in files.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    failures = 0
    for name, changes, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            build(root, {**SOUND, **changes})
            faults = include_layers.check(root)
        if expected is None:
            ok = not faults
        else:
            ok = len(faults) == 1 and expected in faults[0]
        if not ok:
            failures += 1
            print(f"FAIL {name}: expected {expected!r}, got {faults}")
        else:
            print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
