#pragma once
#include "engine/core/FieldVisitor.h"

namespace Development::UI {

// A whole number of at least 1 set in a data file (a price, a count): a file that gives 0 or
// less is refused when it loads, naming the file and the field, instead of selling for nothing.
struct PositiveInt {
    int Value = 1;
    operator int() const { return Value; }
};

}  // namespace Development::UI

namespace Engine::FieldDetail {
template <>
struct Ops<Development::UI::PositiveInt> {
    static const FieldOps table;
};
}  // namespace Engine::FieldDetail
