#pragma once
#include <stdexcept>
#include <string>

namespace Engine {

// The three kinds of failure game code raises; the engine catches them at every handler
// boundary, logs the message and carries on with the next component.
class ArgumentOutOfRangeException : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class InvalidOperationException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A data file (template, scene, settings) that cannot be used. The message names the file, the
// object path and the field.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Engine
