/*
 * Reads, copies and prints component fields through untyped pointers, with one table of functions
 * per field type. A reader checks the JSON value's kind and range, then writes to the field; a
 * failed check throws a DataError that tells where in the data it happened. Handles are looked up
 * by path when read and redirected through the clone map when copied. Structs are first visited to
 * collect their fields, and each field is then passed to its own table, so nested types recurse.
 * The pointer given to a table's function must point to exactly the type that table was made for.
 */
#include "engine/core/FieldVisitor.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <climits>
#include <cmath>

#include "engine/core/Exceptions.h"
#include "engine/core/ReadContext.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace Engine {

using nlohmann::json;

// Parts that are empty are left out, so the text grows with what is known: file, then object,
// component and field.
std::string ReadContext::Where() const {
    std::string where = file;
    if (!objectPath.empty()) where += ": object '" + objectPath + "'";
    if (!component.empty()) where += ", component '" + component + "'";
    if (!field.empty()) where += ", field '" + field + "'";
    return where;
}

// This throws, so the readers use it as the end of a failed check and have no error value to
// return.
void ReadContext::Fail(std::string_view message) const { throw DataError(Where() + ": " + std::string(message)); }

SceneObject* ReadContext::ResolvePath(std::string_view path) const {
    // With a file root set, paths are relative to it and the scene is not consulted, even when the
    // child isn't found.
    if (fileRoot) {
        if (path == "." || path.empty()) return fileRoot;
        return fileRoot->FindChild(path);
    }
    if (scene) {
        const size_t slash = path.find('/');
        // Without a slash, substr takes the whole path as the root's name. "World/Door/Handle"
        // looks up the root "World" and then its child "Door/Handle".
        SceneObject* root = scene->FindRoot(path.substr(0, slash));
        if (!root || slash == std::string_view::npos) return root;
        return root->FindChild(path.substr(slash + 1));
    }
    return nullptr;
}

namespace FieldDetail {

namespace {

float ReadFloat(const json& v, ReadContext& c) {
    if (!v.is_number()) c.Fail("expected a number, found " + v.dump());
    const double d = v.get<double>();
    // The limit lies a little under the largest float, about 3.4e38, so the narrowing below can't
    // overflow.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) c.Fail("the number " + v.dump() + " is out of range");
    return static_cast<float>(d);
}

// Accepts whole numbers written either way, so 3 and 3.0 both give 3 while 3.5 fails. The bounds
// lo and hi are inclusive.
long long ReadInteger(const json& v, ReadContext& c, long long lo, long long hi) {
    long long r = 0;
    if (v.is_number_integer()) {
        // Must come before the conversion: an unsigned value above LLONG_MAX would otherwise turn
        // negative and could pass the range check below.
        if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
            c.Fail("the number " + v.dump() + " is out of range");
        r = v.get<long long>();
    } else if (v.is_number_float() && std::nearbyint(v.get<double>()) == v.get<double>() &&
               std::fabs(v.get<double>()) < 9e18) {
        // The 9e18 bound keeps the value under 2^63, about 9.22e18, where this cast is still
        // defined.
        r = static_cast<long long>(v.get<double>());
    } else {
        c.Fail("expected a whole number, found " + v.dump());
    }
    // Checked on the converted value, so both spellings obey the same limits; -1 for an unsigned
    // field stops here.
    if (r < lo || r > hi) c.Fail("the number " + v.dump() + " is out of range");
    return r;
}

// The length must match exactly, and `out` needs room for n floats. Elements are written one by
// one, so callers pass a local buffer and the field keeps its old value if a later element fails.
void ReadFloats(const json& v, ReadContext& c, float* out, size_t n, const char* what) {
    if (!v.is_array() || v.size() != n) c.Fail(std::string("expected ") + what);
    for (size_t i = 0; i < n; ++i) out[i] = ReadFloat(v[i], c);
}

void AppendFloat(float f, std::string& out) {
    char buf[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float,
    // whatever the locale: 0.1f prints as 0.1.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    out.append(buf, r.ptr);
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

}  // namespace

// ---- Plain types ----

namespace {

// Plain assignment; the map parameter is there only to fit the copy signature in FieldOps.
template <class T>
void CopyPlain(void* dst, const void* src, const CloneMap&) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}

void ReadBool(void* dst, const json& v, ReadContext& c) {
    if (!v.is_boolean()) c.Fail("expected true or false, found " + v.dump());
    *static_cast<bool*>(dst) = v.get<bool>();
}
void PrintBool(const void* src, std::string& out) { out += *static_cast<const bool*>(src) ? "true" : "false"; }

// The limits are template parameters so that each instance still fits the plain function pointer
// in FieldOps. They must lie within T's range, which makes the narrowing cast exact.
template <class T, long long Lo, long long Hi>
void ReadWhole(void* dst, const json& v, ReadContext& c) {
    *static_cast<T*>(dst) = static_cast<T>(ReadInteger(v, c, Lo, Hi));
}
template <class T>
void PrintWhole(const void* src, std::string& out) {
    out += std::to_string(*static_cast<const T*>(src));
}

void ReadFloatField(void* dst, const json& v, ReadContext& c) { *static_cast<float*>(dst) = ReadFloat(v, c); }
void PrintFloatField(const void* src, std::string& out) { AppendFloat(*static_cast<const float*>(src), out); }

void ReadDouble(void* dst, const json& v, ReadContext& c) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) c.Fail("expected a number, found " + v.dump());
    *static_cast<double*>(dst) = v.get<double>();
}
void PrintDouble(const void* src, std::string& out) {
    // The shortest form of a double takes at most 24 characters, so this is enough room.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, *static_cast<const double*>(src));
    out.append(buf, r.ptr);
}

void ReadString(void* dst, const json& v, ReadContext& c) {
    if (!v.is_string()) c.Fail("expected a text, found " + v.dump());
    *static_cast<std::string*>(dst) = v.get<std::string>();
}
// Going through the JSON library adds the quotes and escapes quotes, backslashes and line breaks
// inside the text.
void PrintString(const void* src, std::string& out) { out += json(*static_cast<const std::string*>(src)).dump(); }

void PrintFloats(const float* f, size_t n, std::string& out) {
    out += '[';
    for (size_t i = 0; i < n; ++i) {
        if (i) out += ", ";
        AppendFloat(f[i], out);
    }
    out += ']';
}

void ReadVector2(void* dst, const json& v, ReadContext& c) {
    float f[2];
    ReadFloats(v, c, f, 2, "[x, y]");
    *static_cast<Vector2*>(dst) = Vector2(f[0], f[1]);
}
void PrintVector2(const void* src, std::string& out) {
    const auto& p = *static_cast<const Vector2*>(src);
    const float f[] = {p.x, p.y};
    PrintFloats(f, 2, out);
}

void ReadVector3(void* dst, const json& v, ReadContext& c) {
    float f[3];
    ReadFloats(v, c, f, 3, "[x, y, z]");
    *static_cast<Vector3*>(dst) = Vector3(f[0], f[1], f[2]);
}
void PrintVector3(const void* src, std::string& out) {
    const auto& p = *static_cast<const Vector3*>(src);
    const float f[] = {p.x, p.y, p.z};
    PrintFloats(f, 3, out);
}

// Rotations are written as Euler angles in degrees: [x, y, z].
void ReadRotation(void* dst, const json& v, ReadContext& c) {
    float f[3];
    ReadFloats(v, c, f, 3, "Euler angles [x, y, z] in degrees");
    *static_cast<Quaternion*>(dst) = Quaternion::Euler(f[0], f[1], f[2]);
}
// The angles are worked out from the quaternion, so they can differ from those in the data file
// and still describe the same rotation.
void PrintRotation(const void* src, std::string& out) {
    const Vector3 e = static_cast<const Quaternion*>(src)->EulerAngles();
    const float f[] = {e.x, e.y, e.z};
    PrintFloats(f, 3, out);
}

// Colours are "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] in 0..1.
void ReadColor(void* dst, const json& v, ReadContext& c) {
    // Starting from 1 makes a colour without an alpha part opaque.
    float comp[4] = {1, 1, 1, 1};
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') c.Fail("expected a colour like \"#RRGGBB\"");
        // Takes the digits in pairs: i = 1, 3, 5 and, with alpha, 7 fill comp[0] to comp[3].
        // "#FF8000" gives 1, 128/255 (about 0.502) and 0.
        for (size_t i = 1; i + 1 < s.size(); i += 2) {
            const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) c.Fail("expected a colour like \"#RRGGBB\"");
            comp[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        for (size_t i = 0; i < v.size(); ++i) comp[i] = ReadFloat(v[i], c);
    } else {
        c.Fail("expected a colour like \"#RRGGBB\" or [r, g, b, a]");
    }
    *static_cast<Color*>(dst) = Color(comp[0], comp[1], comp[2], comp[3]);
}
void PrintColor(const void* src, std::string& out) {
    const auto& p = *static_cast<const Color*>(src);
    const float f[] = {p.r, p.g, p.b, p.a};
    PrintFloats(f, 4, out);
}

}  // namespace

// The entries follow the member order of FieldOps: name, copy, read, print. They are constant
// addresses, so the tables are ready before any dynamic initialisation runs and other static
// objects may use them.
const FieldOps Ops<bool>::table{"bool", &CopyPlain<bool>, &ReadBool, &PrintBool};
const FieldOps Ops<int>::table{"int", &CopyPlain<int>, &ReadWhole<int, INT_MIN, INT_MAX>, &PrintWhole<int>};
const FieldOps Ops<unsigned>::table{"unsigned", &CopyPlain<unsigned>, &ReadWhole<unsigned, 0, UINT_MAX>,
                                    &PrintWhole<unsigned>};
// With the full range as limits, only ReadInteger's own overflow checks can reject a whole number
// here.
const FieldOps Ops<long long>::table{"long", &CopyPlain<long long>, &ReadWhole<long long, LLONG_MIN, LLONG_MAX>,
                                     &PrintWhole<long long>};
const FieldOps Ops<float>::table{"float", &CopyPlain<float>, &ReadFloatField, &PrintFloatField};
const FieldOps Ops<double>::table{"double", &CopyPlain<double>, &ReadDouble, &PrintDouble};
const FieldOps Ops<std::string>::table{"string", &CopyPlain<std::string>, &ReadString, &PrintString};
const FieldOps Ops<Vector2>::table{"Vector2", &CopyPlain<Vector2>, &ReadVector2, &PrintVector2};
const FieldOps Ops<Vector3>::table{"Vector3", &CopyPlain<Vector3>, &ReadVector3, &PrintVector3};
const FieldOps Ops<Quaternion>::table{"rotation", &CopyPlain<Quaternion>, &ReadRotation, &PrintRotation};
const FieldOps Ops<Color>::table{"Color", &CopyPlain<Color>, &ReadColor, &PrintColor};

// ---- Helpers for the templated tables ----

size_t ArraySize(const json& value, ReadContext& context) {
    if (!value.is_array()) context.Fail("expected a list, found " + value.dump());
    return value.size();
}

// Does no checking of its own: the value must be an array and the index below the size that
// ArraySize returned.
const json& ArrayElement(const json& value, size_t index) { return value[index]; }

bool IsNull(const json& value) { return value.is_null(); }

// Texts are matched against the names exactly, including case. An enumeration without EnumNames
// has an empty list, so it can be read by number only.
long long ReadEnum(const json& value, ReadContext& context, const std::vector<std::pair<long long, const char*>>& names) {
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        for (const auto& [v, n] : names)
            if (s == n) return v;
        context.Fail("'" + s + "' is not a member of the enumeration");
    }
    // The number is taken without a look at the names, and one written as 2.0 is refused, unlike
    // in ReadInteger.
    if (value.is_number_integer()) return value.get<long long>();
    context.Fail("expected an enumeration member, found " + value.dump());
}

// If two names share a value, the first in the list is printed. A value without a name is printed
// as its number, a form ReadEnum also takes.
void PrintEnum(long long value, const std::vector<std::pair<long long, const char*>>& names, std::string& out) {
    for (const auto& [v, n] : names)
        if (v == value) {
            out += n;
            return;
        }
    out += std::to_string(value);
}

// Works in two steps: find a scene object, then let `pick` take the wanted part of it. Null gives
// an empty target, which clears the handle; a path that leads nowhere is an error instead.
RefTarget ReadRef(const json& value, ReadContext& context, RefPicker pick, const char* typeName) {
    if (value.is_null()) return {};
    SceneObject* object = nullptr;
    std::string described;
    if (value.is_string()) {
        described = value.get<std::string>();
        object = context.ResolvePath(described);
    } else if (value.is_object() && value.contains("resource")) {
        // This form is tested before the plain "path" one because it may hold both keys; the path
        // then starts at the template's root.
        if (!value["resource"].is_string()) context.Fail("'resource' must be a resource path");
        described = value["resource"].get<std::string>();
        // Without a runtime there is nothing to load from, so the reference ends in the "nothing
        // is found" failure below.
        object = context.runtime ? context.runtime->Resources().LoadTemplate(described) : nullptr;
        if (object && value.contains("path")) {
            if (!value["path"].is_string()) context.Fail("'path' must be a text");
            object = object->FindChild(value["path"].get<std::string>());
        }
    } else if (value.is_object() && value.contains("path")) {
        if (!value["path"].is_string()) context.Fail("'path' must be a text");
        described = value["path"].get<std::string>();
        object = context.ResolvePath(described);
    } else {
        context.Fail(std::string("expected a ") + typeName + ": \"Child/Path\", {\"path\": ...} or {\"resource\": ...}");
    }
    if (!object) context.Fail("nothing is found at '" + described + "'");
    const RefTarget target = pick(object);
    if (!target.pointer) context.Fail("the object at '" + described + "' has no component of the wanted type");
    return target;
}

// An object outside the cloned tree isn't in the map and comes back unchanged. Handle copying
// relies on this: the same pointer back means the handle is copied as it stands.
const Object* MapObject(const Object* original, const CloneMap& map) {
    const auto it = map.find(original);
    return it == map.end() ? original : it->second;
}

void PrintRef(const Object* target, std::string& out) {
    if (!target) {
        out += "null";
        return;
    }
    // A scene object prints as its path; a component prints as its host's path, then "#" and its
    // type name, to tell apart components on one object.
    if (const auto* o = dynamic_cast<const SceneObject*>(target))
        out += "->" + o->Path();
    else if (const auto* c = dynamic_cast<const Component*>(target))
        out += "->" + c->Host().Path() + "#" + c->Type().Name();
}

namespace {
// Records the fields in the order they are visited. It holds bare pointers into the visited
// object, so it must not outlive that object.
struct NameCollector final : FieldVisitor {
    std::vector<std::tuple<const char*, void*, const FieldOps*>> fields;
    void Visit(const char* name, void* field, const FieldOps& ops) override { fields.emplace_back(name, field, &ops); }
};
}  // namespace

// Goes by the keys in the data, not by the struct's fields: a field the data leaves out keeps its
// present value, and a key that matches no field is an error, which catches misspellings.
void ReadStructFields(void* object, void (*visit)(void*, FieldVisitor&), const json& value, ReadContext& context) {
    if (!value.is_object()) context.Fail("expected an object, found " + value.dump());
    NameCollector collector;
    visit(object, collector);
    for (const auto& [key, v] : value.items()) {
        bool known = false;
        // There is no stop at the first match, so a name visited twice has the value read into
        // both fields.
        for (auto& [name, field, ops] : collector.fields)
            if (key == name) {
                known = true;
                const std::string outer = context.field;
                // Extends the name for error messages, so "Armor" inside "Stats" is reported as
                // "Stats.Armor". It is put back after the read, or the next key would be added
                // behind this one.
                context.field = outer + "." + key;
                ops->read(field, v, context);
                context.field = outer;
            }
        if (!known) context.Fail("unknown field '" + key + "'");
    }
}

// Fields are paired by position, not by name, so VisitFields has to name the same fields in the
// same order for both objects. Each pair goes through its own table, which carries the clone map
// down to handles inside the struct.
void CopyStructFields(void* dst, const void* src, void (*visit)(void*, FieldVisitor&), const CloneMap& map) {
    NameCollector from, to;
    // The visit function takes a non-const pointer, though the source is only read from here on.
    visit(const_cast<void*>(src), from);
    visit(dst, to);
    for (size_t i = 0; i < from.fields.size() && i < to.fields.size(); ++i)
        std::get<2>(from.fields[i])->copy(std::get<1>(to.fields[i]), std::get<1>(from.fields[i]), map);
}

// Writes text such as {Damage: 5, Range: 2}. The names have no quotes, so this is for reading by
// eye and isn't JSON.
void PrintStructFields(const void* object, void (*visit)(void*, FieldVisitor&), std::string& out) {
    NameCollector collector;
    visit(const_cast<void*>(object), collector);
    out += '{';
    bool first = true;
    for (auto& [name, field, ops] : collector.fields) {
        if (!first) out += ", ";
        first = false;
        out += name;
        out += ": ";
        ops->print(field, out);
    }
    out += '}';
}

}  // namespace FieldDetail

}  // namespace Engine
