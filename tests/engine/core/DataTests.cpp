// Templates and scenes from JSON, cloning with handle remapping, bad data, survivors.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Exceptions.h"
#include "engine/data/TreeBuilder.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {

// Checks how JSON files become templates and scenes, using small components that carry the kinds
// of field under test. A component's VisitFields names its fields; those names are the keys in the
// files and appear in the error messages. Tests on good data share the fixture's runtime and its
// resource store, while tests on broken files write them to a temporary folder and open a second
// runtime there. Scene changes are asked for first and take effect only as frames are run, so
// those tests step the runtime before looking.
enum class Mood { Calm = 0, Angry = 1 };
// The parameter has no name because only its type matters, to pick this overload. The texts are
// the ones files use: "Angry" loads as Mood::Angry, while "Sleepy" is not listed and is refused.
constexpr auto EnumNames(Mood) { return std::array{std::pair{Mood::Calm, "Calm"}, std::pair{Mood::Angry, "Angry"}}; }

struct Stats {
    int Armor = 0;
    std::vector<float> Ranges;
    // Stats is no component, but having VisitFields lets it be read as a nested value when Gadget
    // visits Extra.
    void VisitFields(FieldVisitor& v) {
        v("Armor", Armor);
        v("Ranges", Ranges);
    }
};

// A component with one field of every kind.
class Gadget : public Component {
public:
    bool Flag = false;
    int Count = 0;
    float Speed = 0;
    std::string Label;
    Vector3 Offset;
    Quaternion Turn;
    Color Tint;
    Mood Temper = Mood::Calm;
    Stats Extra;
    Ref<SceneObject> Muzzle;
    Ref<Gadget> Partner;
    std::vector<Ref<SceneObject>> Slots;
    Ref<SceneObject> Projectile;  // a template from the resources
    // Not visited below, so it is not part of the data: it counts only the Awake calls of this
    // very instance.
    int awakeCount = 0;

    // Each text must match the key in the files exactly; a key that matches none, such as "Spead",
    // is an error. A new field has to be added here as well to be loaded.
    void VisitFields(FieldVisitor& v) override {
        v("Flag", Flag);
        v("Count", Count);
        v("Speed", Speed);
        v("Label", Label);
        v("Offset", Offset);
        v("Turn", Turn);
        v("Tint", Tint);
        v("Temper", Temper);
        v("Extra", Extra);
        v("Muzzle", Muzzle);
        v("Partner", Partner);
        v("Slots", Slots);
        v("Projectile", Projectile);
    }
    void Awake() override { ++awakeCount; }
};

class Keeper : public Component {
public:
    // Done in Awake, so the object is already marked before any later scene change can remove it.
    void Awake() override { GetRuntime().DontDestroyOnLoad(Host()); }
};

}  // namespace

// Makes the types known under the names that "type" has in the files; the unregistered "Gizmo" is
// refused. The unnamed namespace is reopened below and is the same one, so the tests still see
// both classes.
THICKET_COMPONENT(Gadget)
THICKET_COMPONENT(Keeper)

namespace {

class DataTest : public ::testing::Test {
protected:
    Testing::TestRuntime t;
    // Must stay below t: members are initialized in order of declaration, and this one refers into
    // the runtime.
    ResourceStore& store = t.runtime.Resources();
};

TEST_F(DataTest, TemplateLoadsEveryFieldKindAndBelongsToNoScene) {
    SceneObject* root = store.LoadTemplate("Gadgets\\Blaster");
    ASSERT_NE(root, nullptr);
    auto* g = root->GetComponent<Gadget>();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Flag);
    EXPECT_EQ(g->Count, 7);
    EXPECT_FLOAT_EQ(g->Speed, 12.5f);
    EXPECT_EQ(g->Label, "Пушка");
    EXPECT_EQ(g->Offset, Vector3(0, 1, 2));
    EXPECT_NEAR(g->Turn.EulerAngles().y, 90.0f, 1e-3);
    EXPECT_NEAR(g->Tint.r, 1.0f, 1e-6);
    // Colour channels are bytes scaled by 255, so 0x80 is 128 / 255, about 0.502 and not exactly
    // one half.
    EXPECT_NEAR(g->Tint.g, 0x80 / 255.0f, 1e-6);
    EXPECT_EQ(g->Temper, Mood::Angry);
    EXPECT_EQ(g->Extra.Armor, 3);
    EXPECT_EQ(g->Extra.Ranges, (std::vector<float>{1.5f, 2.5f}));
    EXPECT_EQ(g->Muzzle.Get(), root->FindChild("Barrel/Tip"));
    EXPECT_EQ(g->Partner.Get(), root->FindChild("Sidekick")->GetComponent<Gadget>());
    ASSERT_EQ(g->Slots.size(), 2u);
    EXPECT_EQ(g->Slots[1].Get(), root->FindChild("SlotB"));
    // Compares pointers: a handle to another template leads to the same single object that loading
    // its path returns.
    EXPECT_EQ(g->Projectile.Get(), store.LoadTemplate("Gadgets\\Bullet"));
    EXPECT_EQ(root->Layer(), t.runtime.GetLayers().NameToLayer("Player"));
    EXPECT_TRUE(root->IsTemplate());
    EXPECT_EQ(g->awakeCount, 0);  // templates never run handlers
    // Even with inactive objects included, a search does not come upon templates.
    EXPECT_EQ(t.runtime.FindObjectOfType<Gadget>(true), nullptr);
    EXPECT_EQ(store.LoadTemplate("Gadgets\\Blaster"), root);  // loaded once
}

TEST_F(DataTest, CloneRemapsHandlesIntoTheCopyAndKeepsOutsideOnes) {
    SceneObject& original = store.RequireTemplate("Gadgets\\Blaster");
    SceneObject& clone = t.runtime.Instantiate(original);
    auto* g = clone.GetComponent<Gadget>();
    EXPECT_EQ(clone.Name(), "Blaster(Clone)");
    EXPECT_EQ(g->awakeCount, 1);
    // Found under the clone, not the original: a handle that pointed inside the copied tree now
    // points at the matching object in the copy.
    EXPECT_EQ(g->Muzzle.Get(), clone.FindChild("Barrel/Tip"));
    EXPECT_EQ(g->Partner.Get(), clone.FindChild("Sidekick")->GetComponent<Gadget>());
    EXPECT_EQ(g->Slots[0].Get(), clone.FindChild("SlotA"));
    // A handle to another template stays pointed at the template.
    EXPECT_EQ(g->Projectile.Get(), store.LoadTemplate("Gadgets\\Bullet"));
    EXPECT_EQ(g->Extra.Ranges, (std::vector<float>{1.5f, 2.5f}));
    EXPECT_FALSE(clone.IsTemplate());
    EXPECT_EQ(t.runtime.FindObjectOfType<Gadget>(), g);
    // Changing the clone leaves the template alone.
    g->Count = 99;
    EXPECT_EQ(original.GetComponent<Gadget>()->Count, 7);
}

TEST_F(DataTest, FolderLoadsInFileNameOrder) {
    const auto all = store.LoadAllTemplates("Gadgets");
    // Stops the test on a wrong count, so the indexing below stays in range.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Name(), "Blaster");
    EXPECT_EQ(all[1]->Name(), "Bullet");
}

struct BadCase {
    const char* json;
    const char* expected;  // part of the message
};

// Takes the runtime from DataTest and one BadCase per run as its parameter; the case itself is
// loaded by a separate runtime.
class BadDataTest : public DataTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadDataTest, IsRejectedWithFileObjectAndFieldAndNothingIsKept) {
    Testing::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Resources");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the runtime reads it.
    std::ofstream(dir.Path() / "Resources" / "Broken.json") << GetParam().json;
    Testing::TestRuntime local(dir.Path());
    // Starts after the runtime is built, so the single line expected below comes from the load
    // alone.
    Testing::LogCapture log;
    EXPECT_EQ(local.runtime.Resources().LoadTemplate("Broken"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& message = log.Lines()[0].second;
    EXPECT_NE(message.find("Broken.json"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
    // Objects begun before the error was met, such as R and its child Arm in the first case, must
    // be gone too.
    EXPECT_EQ(local.runtime.LiveObjectCount(), 0u);
}

// The cases fail at different depths: a field's value, a field's name, a component type, a key of
// the object, and the JSON text itself. The count of 3000000000 is a valid number but above
// 2147483647, the largest a 32-bit int holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDataTest,
    ::testing::Values(
        BadCase{R"({"name": "R", "children": [{"name": "Arm", "components": [{"type": "Gadget", "Speed": "fast"}]}]})",
                "object 'R/Arm', component 'Gadget', field 'Speed': expected a number"},
        BadCase{R"({"name": "R", "components": [{"type": "Gadget", "Spead": 1}]})", "field 'Spead': no such field"},
        BadCase{R"({"name": "R", "components": [{"type": "Gizmo"}]})", "component 'Gizmo': unknown component type"},
        BadCase{R"({"name": "R", "components": [{"type": "Gadget", "Muzzle": "Nowhere"}]})",
                "field 'Muzzle': nothing is found at 'Nowhere'"},
        BadCase{R"({"name": "R", "components": [{"type": "Gadget", "Temper": "Sleepy"}]})",
                "'Sleepy' is not a member"},
        BadCase{R"({"name": "R", "components": [{"type": "Gadget", "Count": 3000000000}]})", "out of range"},
        BadCase{R"({"name": "R", "layer": "Nope"})", "unknown layer"},
        BadCase{R"({"name": "R", "colour": "red"})", "unknown key 'colour'"},
        BadCase{R"({"name": "R", )", "not valid JSON"}));

// A resource path with a part longer than any file name the disk takes names nothing: the
// lookups say so (null, empty) and a file that uses it is refused naming itself, instead of the
// disk's "file name too long" escaping from the reading.
TEST_F(DataTest, AResourcePathTooLongForTheDiskNamesNothing) {
    // Common file systems allow 255 bytes for one name, so 300 is too long for a single part of a
    // path.
    const std::string longName(300, 'x');
    Testing::LogCapture log;
    EXPECT_EQ(store.LoadTemplate(longName), nullptr);
    EXPECT_EQ(store.LoadTemplate("Weapons\\" + longName), nullptr);
    EXPECT_TRUE(store.LoadAllTemplates(longName).empty());

    Testing::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Resources");
    std::filesystem::create_directories(dir.Path() / "Scenes");
    // The file's own name is short; only the template it refers to has the long one.
    std::ofstream(dir.Path() / "Resources" / "Uses.json") << R"({"name": "R", "template": ")" + longName + R"("})";
    std::ofstream(dir.Path() / "Scenes" / "Uses.json")
        << R"({"objects": [{"name": "R", "children": [{"name": "C", "template": ")" + longName + R"("}]}]})";
    Testing::TestRuntime local(dir.Path());
    EXPECT_EQ(local.runtime.Resources().LoadTemplate("Uses"), nullptr);
    EXPECT_TRUE(log.Contains("Uses.json: object 'R': the template '" + longName + "' could not be loaded"));
    // Loading a scene directly throws, where LoadTemplate logs and returns null. The exception is
    // caught by hand because its text is checked, and the line after the call reports a scene that
    // was wrongly accepted.
    try {
        local.runtime.Trees().LoadScene(local.runtime, "Uses");
        ADD_FAILURE() << "the scene was accepted";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("Uses.json: object 'R/C': the template"), std::string::npos) << e.what();
    }
    EXPECT_THROW(local.runtime.Trees().LoadScene(local.runtime, longName), DataError);
}

TEST_F(DataTest, ResourcePathsCannotLeaveTheResourceFolder) {
    Testing::LogCapture log;
    // Each doubled backslash is one separator, so the path tries to climb two folders up.
    EXPECT_EQ(store.LoadTemplate("..\\..\\etc\\passwd"), nullptr);
    EXPECT_TRUE(log.Contains("not a valid resource path"));
}

TEST_F(DataTest, AsyncSceneLoadCompletesInALaterFrameAndKeepsSurvivors) {
    t.runtime.LoadScene("First");
    t.Frames(1);
    ASSERT_EQ(t.runtime.ActiveScene().Name(), "First");
    SceneObject* keeper = t.runtime.Find("Keeper");
    ASSERT_NE(keeper, nullptr);
    // Handles instead of plain pointers, because the test asks later whether the objects still
    // exist, which a plain pointer cannot tell.
    Ref<SceneObject> keeperRef(keeper);
    Ref<SceneObject> plain(t.runtime.Find("Plain"));
    ASSERT_TRUE(plain);

    std::vector<std::string> seen;
    // Added once First is in place, so only the loading of Second is recorded.
    t.runtime.AddSceneLoadedListener([&](Scene& s) {
        // Every component of the new scene exists and is awake by now; none has started.
        auto* g = t.runtime.FindObjectOfType<Gadget>();
        seen.push_back(s.Name() + (g && g->awakeCount == 1 ? ":awake" : ":missing"));
    });
    // Asked for during frame 2: still loading when that frame ends, done at the end of frame 3.
    struct Asker : Component {
        std::shared_ptr<SceneLoadOperation> op;
        void Update() override {
            // Update runs every frame; keeping the operation makes sure the scene is asked for
            // only once.
            if (!op) op = GetRuntime().LoadSceneAsync("Second");
        }
    };
    auto* asker = t.runtime.CreateObject("Asker").AddComponent<Asker>();
    t.Frames(1);
    ASSERT_TRUE(asker->op);
    // The test takes its own share of the operation, so the checks after the change of scene need
    // not go through asker, which is not marked to survive it.
    auto op = asker->op;
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(t.runtime.ActiveScene().Name(), "First");
    t.Frames(1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(t.runtime.ActiveScene().Name(), "Second");
    EXPECT_EQ(seen, (std::vector<std::string>{"Second:awake"}));
    EXPECT_TRUE(keeperRef);  // survived
    EXPECT_FALSE(plain);     // went with its scene
    // Scene handles resolve among the scene's roots.
    auto* g = t.runtime.FindObjectOfType<Gadget>();
    EXPECT_EQ(g->Muzzle.Get(), t.runtime.Find("Target/Spot"));
}

TEST_F(DataTest, AMissingSceneKeepsTheCurrentOne) {
    Testing::LogCapture log;
    t.runtime.LoadScene("First");
    t.Frames(1);
    auto op = t.runtime.LoadSceneAsync("NoSuchScene");
    t.Frames(2);
    // A failed load does not count as done, so code that waits for the end of a load has to look
    // at Failed as well.
    EXPECT_FALSE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    EXPECT_EQ(t.runtime.ActiveScene().Name(), "First");
    EXPECT_TRUE(log.Contains("NoSuchScene"));
}

TEST_F(DataTest, TemplateInstancesInFilesOverrideTheCopy) {
    SceneObject* rack = store.LoadTemplate("Rack");
    ASSERT_NE(rack, nullptr);
    SceneObject* left = rack->FindChild("Left");
    ASSERT_NE(left, nullptr);
    auto* g = left->GetComponent<Gadget>();
    // The file sets Count to 1 for this copy, where the Blaster template has 7; fields it leaves
    // out, like Speed, keep the template's values.
    EXPECT_EQ(g->Count, 1);               // overridden
    EXPECT_FLOAT_EQ(g->Speed, 12.5f);     // from the template
    EXPECT_EQ(g->Muzzle.Get(), left->FindChild("Barrel/Tip"));  // remapped into the copy
    EXPECT_EQ(left->LocalPosition(), Vector3(-1, 0, 0));
}

}  // namespace
