#pragma once
#include "engine/input/InputEvent.h"

namespace Engine {

// Receives device events from the window back-end (or from a test), in the order they happened,
// during the input pass of the frame.
class IInputSink {
public:
    virtual ~IInputSink() = default;
    virtual void HandleEvent(const InputEvent& event) = 0;
};

}  // namespace Engine
