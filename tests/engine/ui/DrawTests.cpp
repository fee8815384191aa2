// What a headless frame would draw: texts in DejaVu Sans with Cyrillic, images, icons, clipping.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiIcons.h"

using namespace Engine;
using namespace UiTest;

namespace {

class DrawTest : public UiFixture {
protected:
    Text& Label(const char* text, SceneObject& parent, float x, float y, float w, float h) {
        SceneObject& o = t.runtime.CreateObject("Label", &parent);
        PlaceTopLeft(o, x, y, w, h);
        auto* label = o.AddComponent<Text>();
        label->SetText(text);
        return *label;
    }
};

TEST_F(DrawTest, TheFontsCoverLatinCyrillicAndTheSignsTheScreensUse) {
    ASSERT_TRUE(ui.FontsLoaded());
    for (char32_t c : {U'A', U'z', U'0', U'И', U'ж', U'Ё', U'ё', U'Ї', U'∞', U'—', U'…', U'№', U'₽'}) {
        EXPECT_TRUE(ui.FontHasGlyph(c)) << static_cast<uint32_t>(c);
        EXPECT_TRUE(ui.FontHasGlyph(c, true)) << static_cast<uint32_t>(c);
    }
    EXPECT_FALSE(ui.FontHasGlyph(U'漢'));
}

TEST(UiFontTest, WithoutTheFontFilesTextsFallBackToALatinFontAndSaySo) {
    Testing::TestRuntime t;
    Testing::LogCapture log;
    UiSystem::Options options;
    options.fontDirectory = "/nonexistent/fonts";
    UiSystem& ui = t.runtime.AddSystem<UiSystem>(t.runtime, options);
    EXPECT_FALSE(ui.FontsLoaded());
    EXPECT_TRUE(log.Contains("DejaVuSans.ttf is missing"));
    EXPECT_TRUE(ui.FontHasGlyph(U'A'));
    EXPECT_FALSE(ui.FontHasGlyph(U'И'));
    SceneObject& canvas = t.runtime.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    SceneObject& label = t.runtime.CreateObject("Label", &canvas);
    label.AddComponent<RectTransform>()->Stretch();
    label.AddComponent<Text>()->SetText("Play");
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Glyphs, 4);
}

TEST(UiFontTest, TheFontsAreLoadedOnlyWhenATextIsFirstDrawnOrMeasured) {
    // A missing font says so when it is loaded, which shows when that happens.
    Testing::TestRuntime t;
    Testing::LogCapture log;
    UiSystem::Options options;
    options.fontDirectory = "/nonexistent/fonts";
    UiSystem& ui = t.runtime.AddSystem<UiSystem>(t.runtime, options);
    ui.DrawHeadless = false;
    SceneObject& canvas = t.runtime.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    SceneObject& label = t.runtime.CreateObject("Label", &canvas);
    label.AddComponent<RectTransform>()->Stretch();
    label.AddComponent<Text>()->SetText("Play");
    t.Frames(2);  // laid out, not drawn
    EXPECT_FALSE(log.Contains("is missing"));
    EXPECT_EQ(ui.LastFrame().Glyphs, 0);
    EXPECT_FALSE(ui.GraphicsAttached());
    ui.DrawHeadless = true;
    t.Frames(1);
    EXPECT_TRUE(log.Contains("DejaVuSans.ttf is missing"));
    EXPECT_EQ(ui.LastFrame().Glyphs, 4);
}

TEST_F(DrawTest, AHeadlessFrameDrawsTheTextsAndImagesThatAreShown) {
    Button& play = MakeButton("Play", canvasObject, 540, 300, 200, 80);
    Text& label = Label("Играть / Play", play.Host(), 0, 0, 200, 80);
    label.Alignment = TextAnchor::MiddleCenter;
    t.Frames(1);
    const UiFrameStats first = ui.LastFrame();
    EXPECT_EQ(first.Images, 1);
    EXPECT_EQ(first.Texts, 1);
    // Eleven letters and the slash drawn from real glyphs, none from the fallback.
    EXPECT_EQ(first.Glyphs, 11);
    EXPECT_GT(first.Vertices, 11 * 4);

    // Transparent, inactive and disabled things are not drawn.
    label.Color.a = 0;
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Texts, 0);
    label.Color.a = 1;
    play.Host().GetComponent<Image>()->SetEnabled(false);
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Images, 0);
    EXPECT_EQ(ui.LastFrame().Texts, 1);
    play.Host().SetActive(false);
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Texts, 0);
    play.Host().SetActive(true);
    canvas.SetEnabled(false);
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Widgets, 0);
    canvas.SetEnabled(true);
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Glyphs, 11);
}

TEST_F(DrawTest, LongTextWrapsInsideItsRectangleAndBreaksOnNewLines) {
    Text& label = Label("one two three four five six seven eight nine ten", canvasObject, 100, 100, 120, 400);
    label.FontSize = 20;
    t.Frames(1);
    const int wrappedVertices = ui.LastFrame().Vertices;
    EXPECT_EQ(ui.LastFrame().Glyphs, 39);
    label.Wrap = false;
    t.Frames(1);
    // The same glyphs either way: wrapping only moves them.
    EXPECT_EQ(ui.LastFrame().Vertices, wrappedVertices);
    label.SetText("line\n\nafter an empty one\n");
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Glyphs, 4 + 15);
    // A text too small to read is skipped rather than drawn as a smudge.
    label.FontSize = 0.1f;
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Texts, 0);
}

TEST_F(DrawTest, AnOutlinedTextDrawsItsGlyphsOnceMoreInEachOfEightDirections) {
    Text& label = Label("Bob 100", canvasObject, 100, 100, 300, 40);
    t.Frames(1);
    const UiFrameStats plain = ui.LastFrame();
    label.OutlineColor = Color{0, 0, 0, 0.8f};
    t.Frames(1);
    // The glyph count is what the player reads (once); the quads are nine times as many.
    EXPECT_EQ(ui.LastFrame().Glyphs, plain.Glyphs);
    EXPECT_EQ(ui.LastFrame().Vertices, plain.Vertices * 9);
    // A transparent text takes its edge with it.
    label.Color.a = 0;
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Texts, 0);
}

TEST_F(DrawTest, EveryIconDrawsAndAnUnknownOneIsReportedOnce) {
    SceneObject& o = Panel("Icon", canvasObject, 10, 10, 64, 64);
    Image& image = *o.GetComponent<Image>();
    image.Icon = "";
    t.Frames(1);
    const int plainVertices = ui.LastFrame().Vertices;
    for (std::string_view name : UiIcons::Names()) {
        image.Icon = std::string(name);
        t.Frames(1);
        EXPECT_GT(ui.LastFrame().Vertices, 0) << name;
        EXPECT_TRUE(UiIcons::IsKnown(name));
    }
    Testing::LogCapture log;
    image.Icon = "Unicorn";
    t.Frames(3);
    EXPECT_EQ(log.Count("there is no icon 'Unicorn'"), 1u);
    EXPECT_EQ(ui.LastFrame().Vertices, plainVertices);  // drawn as a plain rectangle
    EXPECT_FALSE(UiIcons::IsKnown("Unicorn"));
}

TEST_F(DrawTest, FillsAndMasksCutWhatIsDrawn) {
    SceneObject& o = Panel("Cooldown", canvasObject, 10, 10, 100, 100);
    Image& image = *o.GetComponent<Image>();
    image.Type = ImageType::Filled;
    image.Method = FillMethod::Radial360;
    image.FillAmount = 0.25f;
    t.Frames(1);
    const int quarter = ui.LastFrame().Vertices;
    image.FillAmount = 1.0f;
    t.Frames(1);
    EXPECT_GT(ui.LastFrame().Vertices, quarter);
    image.FillAmount = 0.0f;
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Vertices, 0);
    image.FillAmount = 0.5f;
    image.Method = FillMethod::Horizontal;
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Vertices, 4);

    // A widget outside its mask is not drawn at all.
    o.AddComponent<RectMask>();
    Panel("Outside", o, 200, 200, 50, 50);
    Panel("Inside", o, 10, 10, 50, 50);
    Panel("After", canvasObject, 300, 300, 10, 10);
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Images, 3);
    // One command for the masked part, one for the rest of the screen.
    EXPECT_EQ(ui.LastFrame().DrawCommands, 2);
}

}  // namespace
