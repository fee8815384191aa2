/*
 * Holds one line of UTF-8 text and runs an editing session on it. Activation remembers the text
 * and registers the field with the UI system; typed input is then accepted until EndEditing undoes
 * both. Edits that alter the text end in Changed, which updates the label before OnValueChanged
 * listeners run.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Utf8.h"

namespace Engine {

// The text and the limit are visited directly, not through their setters, so Start has to apply
// the limit and fill the label.
void InputField::VisitFields(FieldVisitor& v) {
    v("Text", text);
    v("CharacterLimit", characterLimit);
    v("TextComponent", TextComponent);
    v("Placeholder", Placeholder);
    v("Interactable", Interactable);
}

void InputField::Start() {
    // A data file may give a text longer than its own limit.
    if (characterLimit > 0) text.resize(Utf8::PrefixBytes(text, static_cast<size_t>(characterLimit)));
    RefreshLabel();
}

void InputField::SetText(std::string_view value) {
    if (characterLimit > 0) value = value.substr(0, Utf8::PrefixBytes(value, static_cast<size_t>(characterLimit)));
    // An equal text raises no OnValueChanged, but the label is still rewritten in case it shows
    // something else.
    if (value == text) {
        RefreshLabel();
        return;
    }
    text.assign(value.data(), value.size());
    Changed();
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit = limit < 0 ? 0 : limit;
    if (characterLimit > 0) {
        const size_t keep = Utf8::PrefixBytes(text, static_cast<size_t>(characterLimit));
        if (keep < text.size()) {
            text.resize(keep);
            Changed();
        }
    }
}

void InputField::Select() {
    if (UiSystem* ui = GetRuntime().GetSystem<UiSystem>()) ui->SetSelected(&Host());
}

void InputField::ActivateInputField() {
    if (focused || !Interactable || !IsActiveAndEnabled()) return;
    focused = true;
    // Cancel goes back to this copy. The early return above keeps a second activation from
    // overwriting it in mid-edit.
    textAtActivation = text;
    if (UiSystem* ui = GetRuntime().GetSystem<UiSystem>()) ui->SetFocusedField(this);
}

void InputField::DeactivateInputField() {
    if (!EndEditing()) return;
    OnEndEdit.Invoke(text);
}

bool InputField::EndEditing() {
    if (!focused) return false;
    // Cleared before the UI system is told, so a nested call returns false and OnEndEdit is raised
    // once per edit.
    focused = false;
    if (UiSystem* ui = GetRuntime().GetSystem<UiSystem>()) ui->ClearFocusedField(this);
    return true;
}

void InputField::AppendText(std::string_view utf8) {
    if (!focused) return;
    if (Utf8::AppendLimited(text, utf8, static_cast<size_t>(characterLimit)) > 0) Changed();
}

void InputField::Backspace() {
    if (focused && Utf8::PopBack(text)) Changed();
}

void InputField::Submit() { DeactivateInputField(); }

void InputField::Cancel() {
    if (!focused) return;
    // Listeners hear of the restored text through OnValueChanged first, then OnEndEdit reports
    // that same text.
    if (text != textAtActivation) {
        text = textAtActivation;
        Changed();
    }
    DeactivateInputField();
}

// A screen that is going away (closed, or unloaded with its scene, whose listeners may be gone
// already) submits nothing: the edit just ends, keeping the text.
void InputField::OnDisable() { EndEditing(); }

void InputField::OnDestroy() {
    // Done even when not focused, so the UI system is not left pointing at a destroyed field.
    if (UiSystem* ui = GetRuntime().GetSystem<UiSystem>()) ui->ClearFocusedField(this);
}

void InputField::OnPointerClick(const PointerEventData&) {
    if (!Interactable) return;
    Select();
    ActivateInputField();
}

void InputField::Changed() {
    RefreshLabel();
    OnValueChanged.Invoke(text);
}

void InputField::RefreshLabel() {
    if (Text* label = TextComponent.Get()) label->SetText(text);
    if (Graphic* placeholder = Placeholder.Get()) placeholder->SetEnabled(text.empty());
}

THICKET_COMPONENT(InputField)

}  // namespace Engine
