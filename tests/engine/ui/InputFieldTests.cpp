// The text entry: character limit in characters, editing keys, focus, end of edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Utf8.h"

using namespace Engine;
using namespace UiTest;

namespace {

class InputFieldTest : public UiFixture {
protected:
    Text* label = nullptr;
    Text* placeholder = nullptr;
    std::vector<std::string> ended;
    SceneObject& fieldObject = Panel("Nickname", canvasObject, 400, 300, 400, 60);
    InputField& field = MakeField();

    InputField& MakeField() {
        auto* f = fieldObject.AddComponent<InputField>();
        SceneObject& l = t.runtime.CreateObject("Text", &fieldObject);
        l.AddComponent<RectTransform>()->Stretch();
        label = l.AddComponent<Text>();
        SceneObject& p = t.runtime.CreateObject("Placeholder", &fieldObject);
        p.AddComponent<RectTransform>()->Stretch();
        placeholder = p.AddComponent<Text>();
        placeholder->SetText("Enter a name");
        f->TextComponent = Ref<Text>(label);
        f->Placeholder = Ref<Graphic>(placeholder);
        f->OnEndEdit.AddListener([this](const std::string& text) { ended.push_back(text); });
        return *f;
    }
    void Type(std::string_view text) { ui.TextInput(text); }
};

TEST_F(InputFieldTest, TextIsCutAtTheCharacterLimitCountingCharactersNotBytes) {
    struct Case {
        const char* given;
        int limit;
        const char* kept;
    };
    const Case cases[] = {
        {"PlayerNumberOne", 12, "PlayerNumber"},
        {"Привет, мир", 6, "Привет"},       // two bytes per letter
        {"日本語のテキスト", 3, "日本語"},  // three bytes per letter
        {"Ёж🙂ок", 3, "Ёж🙂"},              // four bytes for the emoji
        {"short", 12, "short"},
        {"no limit at all, as long as it gets", 0, "no limit at all, as long as it gets"},
    };
    for (const Case& c : cases) {
        field.SetCharacterLimit(c.limit);
        field.SetText(c.given);
        EXPECT_EQ(field.GetText(), c.kept) << c.given;
        EXPECT_EQ(label->GetText(), c.kept) << c.given;
    }
    // Lowering the limit cuts the text already there.
    field.SetCharacterLimit(0);
    field.SetText("Ёжики");
    field.SetCharacterLimit(2);
    EXPECT_EQ(field.GetText(), "Ёж");
}

TEST_F(InputFieldTest, TypingStopsAtTheLimitAndBackspaceRemovesWholeCharacters) {
    field.SetCharacterLimit(5);
    Tap({450, 320});  // a click starts editing
    ASSERT_TRUE(field.IsFocused());
    EXPECT_TRUE(ui.IsEditingText());
    Type("Ми");
    Type("ша");
    Type("Петров");
    EXPECT_EQ(field.GetText(), "МишаП");
    EXPECT_EQ(Utf8::Length(field.GetText()), 5u);
    ui.KeyDown("Backspace");
    ui.KeyDown("Backspace");
    EXPECT_EQ(field.GetText(), "Миш");
    // Malformed bytes and control characters are dropped, the rest is kept.
    Type("\x01" "a\n\xC3" "b");
    EXPECT_EQ(field.GetText(), "Мишab");
    EXPECT_FALSE(placeholder->Enabled());
    for (int i = 0; i < 8; ++i) ui.KeyDown("Backspace");
    EXPECT_EQ(field.GetText(), "");
    EXPECT_TRUE(placeholder->Enabled());
}

TEST_F(InputFieldTest, EnterEndsEditingOnceAndEscapeRestoresTheTextEditingBeganWith) {
    field.SetText("Bob");
    field.Select();
    field.ActivateInputField();
    EXPECT_EQ(ui.Selected(), &fieldObject);
    Type("by");
    EXPECT_TRUE(ui.KeyDown("Return"));
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"Bobby"});
    // Not editing: keys and text go nowhere.
    EXPECT_FALSE(ui.KeyDown("Return"));
    Type("zzz");
    EXPECT_EQ(field.GetText(), "Bobby");
    EXPECT_EQ(ended.size(), 1u);

    field.ActivateInputField();
    Type("XYZ");
    ui.KeyDown("Escape");
    EXPECT_EQ(field.GetText(), "Bobby");
    EXPECT_EQ(ended, (std::vector<std::string>{"Bobby", "Bobby"}));
}

TEST_F(InputFieldTest, PressingElsewhereEndsTheEditAndHidingTheFieldEndsItQuietly) {
    Panel("Elsewhere", canvasObject, 0, 0, 100, 100);
    Tap({450, 320});
    Type("Ann");
    Tap({450, 320});  // pressing the field itself keeps editing
    EXPECT_TRUE(field.IsFocused());
    ui.PointerDown(0, {50, 50});
    EXPECT_FALSE(field.IsFocused());
    ui.PointerUp(0, {50, 50});
    EXPECT_EQ(ended, std::vector<std::string>{"Ann"});

    Tap({1200, 700});  // empty space starts nothing
    EXPECT_FALSE(field.IsFocused());

    // Hiding the field ends the edit without submitting: its screen is going away.
    field.ActivateInputField();
    Type("ie");
    fieldObject.SetActive(false);
    EXPECT_FALSE(field.IsFocused());
    EXPECT_FALSE(ui.IsEditingText());
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(field.GetText(), "Annie");

    // A field that is not interactable does not start editing.
    fieldObject.SetActive(true);
    field.Interactable = false;
    Tap({450, 320});
    field.ActivateInputField();
    EXPECT_FALSE(field.IsFocused());
}

TEST_F(InputFieldTest, OnlyOneFieldIsEditedAtATime) {
    SceneObject& other = Panel("Other", canvasObject, 400, 400, 400, 60);
    auto* second = other.AddComponent<InputField>();
    field.ActivateInputField();
    second->ActivateInputField();
    EXPECT_FALSE(field.IsFocused());
    EXPECT_TRUE(second->IsFocused());
    EXPECT_EQ(ui.FocusedField(), second);
    EXPECT_EQ(ended.size(), 1u);
    Type("x");
    EXPECT_EQ(second->GetText(), "x");
    EXPECT_EQ(field.GetText(), "");
}

TEST(Utf8Test, LengthsAndCutsCountCodePoints) {
    EXPECT_EQ(Utf8::Length(""), 0u);
    EXPECT_EQ(Utf8::Length("abc"), 3u);
    EXPECT_EQ(Utf8::Length("Ёжик"), 4u);
    EXPECT_EQ(Utf8::Length("\xF0\x9F\x99\x82"), 1u);
    // Every byte of a malformed sequence (a lone continuation byte, a cut sequence) counts as one.
    EXPECT_EQ(Utf8::Length("a\x80" "b\xE2\x82"), 5u);
    EXPECT_EQ(Utf8::PrefixBytes("Ёжик", 2), 4u);
    EXPECT_EQ(Utf8::PrefixBytes("Ёжик", 10), 8u);
    std::string s = "аб\xF0\x9F\x99\x82";
    EXPECT_TRUE(Utf8::PopBack(s));
    EXPECT_EQ(s, "аб");
    std::string broken = "a\xE2\x82";
    EXPECT_TRUE(Utf8::PopBack(broken));
    EXPECT_TRUE(Utf8::PopBack(broken));
    EXPECT_EQ(broken, "a");
    std::string empty;
    EXPECT_FALSE(Utf8::PopBack(empty));
    // Overlong forms and surrogates are not characters.
    std::string out;
    EXPECT_EQ(Utf8::AppendLimited(out, "\xC0\xAF" "\xED\xA0\x80" "ok", 0), 2u);
    EXPECT_EQ(out, "ok");
}

}  // namespace
