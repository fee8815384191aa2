#pragma once
#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

class SceneObject;
class FieldVisitor;
class ReadContext;

// Maps each object of a cloned tree to its copy, so handles into the original are redirected.
using CloneMap = std::unordered_map<const Object*, Object*>;

// What the engine can do with one field type: copy it for a clone, read it from a data file,
// print it for debugging. One static table per type, made by FieldOpsFor<T>().
struct FieldOps {
    const char* typeName;
    void (*copy)(void* dst, const void* src, const CloneMap& map);
    void (*read)(void* dst, const nlohmann::json& value, ReadContext& context);
    void (*print)(const void* src, std::string& out);
};

// A component (or a plain struct) names its fields once:
//     void VisitFields(FieldVisitor& v) override { Base::VisitFields(v); v("Damage", Damage); }
// The same declaration loads data files, clones and prints.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(const char* name, void* field, const FieldOps& ops) = 0;

    template <class T>
    void operator()(const char* name, T& field);
};

// Enumerations are read by member name when the enum's namespace provides
//     constexpr auto EnumNames(MyEnum) { return std::array{std::pair{MyEnum::A, "A"}, ...}; }
// and by number otherwise.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { EnumNames(e); };

template <class T>
concept FieldStruct = std::is_class_v<T> && !std::is_base_of_v<Object, T> && requires(T& t, FieldVisitor& v) {
    t.VisitFields(v);
};

template <class T>
const FieldOps& FieldOpsFor();

// ---- Implementation details: the tables for each kind of field. ----
namespace FieldDetail {

// Non-template helpers live in FieldVisitor.cpp so headers stay free of the JSON library.
size_t ArraySize(const nlohmann::json& value, ReadContext& context);
const nlohmann::json& ArrayElement(const nlohmann::json& value, size_t index);
bool IsNull(const nlohmann::json& value);
long long ReadEnum(const nlohmann::json& value, ReadContext& context,
                   const std::vector<std::pair<long long, const char*>>& names);
void PrintEnum(long long value, const std::vector<std::pair<long long, const char*>>& names, std::string& out);

// A handle field resolves to a scene object of the file; the picker takes what the handle wants
// from that object (the object itself, or its component of the handle's type).
struct RefTarget {
    void* pointer = nullptr;
    const Object* owner = nullptr;
};
using RefPicker = RefTarget (*)(SceneObject* object);
RefTarget ReadRef(const nlohmann::json& value, ReadContext& context, RefPicker pick, const char* typeName);
const Object* MapObject(const Object* original, const CloneMap& map);
void PrintRef(const Object* target, std::string& out);
void ReadStructFields(void* object, void (*visit)(void*, FieldVisitor&), const nlohmann::json& value, ReadContext& context);
void CopyStructFields(void* dst, const void* src, void (*visit)(void*, FieldVisitor&), const CloneMap& map);
void PrintStructFields(const void* object, void (*visit)(void*, FieldVisitor&), std::string& out);

template <class T>
struct Ops;  // specialised for every supported field type

#define THICKET_PLAIN_FIELD(Type)                                                    \
    template <>                                                                      \
    struct Ops<Type> {                                                               \
        static const FieldOps table;                                                 \
    };
THICKET_PLAIN_FIELD(bool)
THICKET_PLAIN_FIELD(int)
THICKET_PLAIN_FIELD(unsigned)
THICKET_PLAIN_FIELD(long long)
THICKET_PLAIN_FIELD(float)
THICKET_PLAIN_FIELD(double)
THICKET_PLAIN_FIELD(std::string)
THICKET_PLAIN_FIELD(Vector2)
THICKET_PLAIN_FIELD(Vector3)
THICKET_PLAIN_FIELD(Quaternion)
THICKET_PLAIN_FIELD(Color)
#undef THICKET_PLAIN_FIELD

template <class T>
RefTarget PickFrom(SceneObject* object);

template <class T>
struct Ops<Ref<T>> {
    static void Copy(void* dst, const void* src, const CloneMap& map) {
        const auto& from = *static_cast<const Ref<T>*>(src);
        auto& to = *static_cast<Ref<T>*>(dst);
        const Object* owner = from.Block() ? from.Block()->target : nullptr;
        if (!owner) {
            to.Reset();
            return;
        }
        const Object* mapped = MapObject(owner, map);
        if (mapped == owner) {
            to = from;
        } else {
            Object* target = const_cast<Object*>(mapped);
            if constexpr (std::is_base_of_v<Object, T>)
                to = Ref<T>(dynamic_cast<T*>(target));
            else
                to = Ref<T>(dynamic_cast<T*>(target), target);
        }
    }
    static void Read(void* dst, const nlohmann::json& value, ReadContext& context) {
        auto& to = *static_cast<Ref<T>*>(dst);
        const RefTarget target = ReadRef(value, context, &PickFrom<T>, "handle");
        to = target.pointer ? Ref<T>(static_cast<T*>(target.pointer), target.owner) : Ref<T>();
    }
    static void Print(const void* src, std::string& out) {
        const auto& from = *static_cast<const Ref<T>*>(src);
        PrintRef(from.Get() && from.Block() ? from.Block()->target : nullptr, out);
    }
    static inline const FieldOps table{"handle", &Copy, &Read, &Print};
};

template <class T>
struct Ops<std::vector<T>> {
    static void Copy(void* dst, const void* src, const CloneMap& map) {
        const auto& from = *static_cast<const std::vector<T>*>(src);
        auto& to = *static_cast<std::vector<T>*>(dst);
        to.resize(from.size());
        const FieldOps& element = FieldOpsFor<T>();
        for (size_t i = 0; i < from.size(); ++i) element.copy(&to[i], &from[i], map);
    }
    static void Read(void* dst, const nlohmann::json& value, ReadContext& context) {
        auto& to = *static_cast<std::vector<T>*>(dst);
        const size_t n = ArraySize(value, context);
        std::vector<T> result(n);
        const FieldOps& element = FieldOpsFor<T>();
        for (size_t i = 0; i < n; ++i) element.read(&result[i], ArrayElement(value, i), context);
        to = std::move(result);
    }
    static void Print(const void* src, std::string& out) {
        const auto& from = *static_cast<const std::vector<T>*>(src);
        out += '[';
        for (size_t i = 0; i < from.size(); ++i) {
            if (i) out += ", ";
            FieldOpsFor<T>().print(&from[i], out);
        }
        out += ']';
    }
    static inline const FieldOps table{"list", &Copy, &Read, &Print};
};

template <class E>
std::vector<std::pair<long long, const char*>> EnumNameList() {
    std::vector<std::pair<long long, const char*>> list;
    if constexpr (NamedEnum<E>) {
        for (const auto& [v, n] : EnumNames(E{})) list.emplace_back(static_cast<long long>(v), n);
    }
    return list;
}

template <class E>
    requires std::is_enum_v<E>
struct Ops<E> {
    static const std::vector<std::pair<long long, const char*>>& Names() {
        static const auto names = EnumNameList<E>();
        return names;
    }
    static void Copy(void* dst, const void* src, const CloneMap&) { *static_cast<E*>(dst) = *static_cast<const E*>(src); }
    static void Read(void* dst, const nlohmann::json& value, ReadContext& context) {
        *static_cast<E*>(dst) = static_cast<E>(ReadEnum(value, context, Names()));
    }
    static void Print(const void* src, std::string& out) {
        PrintEnum(static_cast<long long>(*static_cast<const E*>(src)), Names(), out);
    }
    static inline const FieldOps table{"enum", &Copy, &Read, &Print};
};

template <FieldStruct S>
struct Ops<S> {
    static void Visit(void* object, FieldVisitor& v) { static_cast<S*>(object)->VisitFields(v); }
    static void Copy(void* dst, const void* src, const CloneMap& map) { CopyStructFields(dst, src, &Visit, map); }
    static void Read(void* dst, const nlohmann::json& value, ReadContext& context) {
        ReadStructFields(dst, &Visit, value, context);
    }
    static void Print(const void* src, std::string& out) { PrintStructFields(src, &Visit, out); }
    static inline const FieldOps table{"struct", &Copy, &Read, &Print};
};

}  // namespace FieldDetail

template <class T>
const FieldOps& FieldOpsFor() {
    return FieldDetail::Ops<T>::table;
}

template <class T>
void FieldVisitor::operator()(const char* name, T& field) {
    Visit(name, &field, FieldOpsFor<T>());
}

}  // namespace Engine
