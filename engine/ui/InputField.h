#pragma once
#include <string>
#include <string_view>

#include "engine/ui/UiBehaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Graphic;
class Text;

// A one-line text entry. The text is UTF-8 and CharacterLimit counts characters, not bytes
// (0: no limit); longer text, typed or set from code, is cut at the limit. A click (or Select()
// then ActivateInputField()) starts editing: typed text is appended, Backspace removes the last
// character, Enter ends editing, Escape restores the text editing began with and ends it. Ending
// (also by pressing anywhere else or selecting another widget) raises OnEndEdit with the text;
// hiding, disabling or destroying the field ends editing without it.
// The field shows its text in TextComponent and shows Placeholder only while the text is empty.
class InputField : public UiBehaviour, public IPointerClickHandler {
public:
    InputField() : UiBehaviour(UiKind::InputField) {}
    UiEvent<const std::string&> OnEndEdit;
    UiEvent<const std::string&> OnValueChanged;

    Ref<Text> TextComponent;
    Ref<Graphic> Placeholder;
    bool Interactable = true;

    const std::string& GetText() const { return text; }
    void SetText(std::string_view value);
    int CharacterLimit() const { return characterLimit; }
    void SetCharacterLimit(int limit);

    // Makes this field the UI's selected widget (ending the edit of any other field).
    void Select();
    // Starts editing; text typed from now on goes here.
    void ActivateInputField();
    // Ends editing and raises OnEndEdit (nothing when not editing).
    void DeactivateInputField();
    bool IsFocused() const { return focused; }

    // ---- Editing (the UI system forwards keys and typed text to the focused field) ----
    void AppendText(std::string_view utf8);
    void Backspace();
    void Submit();
    void Cancel();

    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerClick(const PointerEventData& eventData) override;

private:
    void Changed();
    void RefreshLabel();
    bool EndEditing();

    std::string text;
    std::string textAtActivation;
    int characterLimit = 0;
    bool focused = false;
};

}  // namespace Engine
