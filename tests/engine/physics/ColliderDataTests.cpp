// Colliders, bodies and materials in data files; the project's material and layer settings.
#include <fstream>

#include "PhysicsFixture.h"
#include "engine/core/Exceptions.h"
#include "engine/data/TreeBuilder.h"
#include "engine/physics/PhysicsMaterial.h"

using namespace Engine;
using namespace PhysicsTesting;

namespace {

// Checks what colliders, bodies and materials hold once read from JSON, and that malformed files
// are refused. The fixture's runtime reads the project's own data directory, so material paths
// resolve there, while templates come from the test data directory and bad material and layer
// files are written to temporary ones. Refusal means a DataError; for materials and templates its
// text must also lead the reader to the file and to what is wrong in it.
const std::filesystem::path TestFiles = std::filesystem::path(THICKET_TEST_DATA_DIR) / "physics";

// A runtime on the project's own data, where "Materials\\Bouncy" lives.
class ProjectDataTest : public ::testing::Test {
protected:
    Testing::TestRuntime t{THICKET_SOURCE_DATA_DIR};
    // Refers into t, so it has to be declared after it: members are initialised in declaration
    // order.
    Runtime& runtime = t.runtime;
};

TEST_F(ProjectDataTest, BouncyMaterialLoadsByResourcePath) {
    auto bouncy = runtime.Resources().LoadAsset<PhysicsMaterial>("Materials\\Bouncy");
    ASSERT_NE(bouncy, nullptr);
    EXPECT_EQ(bouncy->Name, "Bouncy");
    EXPECT_FLOAT_EQ(bouncy->Bounciness, 1.0f);
    EXPECT_EQ(bouncy->BounceCombine, PhysicsMaterialCombine::Maximum);
    // Against any wall, whatever its material, it keeps its full bounce.
    EXPECT_FLOAT_EQ(PhysicsMaterial::CombinedBounciness(bouncy.get(), nullptr), 1.0f);
    // Compares pointers, so the second load must hand back the same object and not an equal copy.
    EXPECT_EQ(runtime.Resources().LoadAsset<PhysicsMaterial>("Materials\\Bouncy"), bouncy);  // cached
    // A missing asset gives null here and does not throw; the template loader is what turns that
    // into an error.
    EXPECT_EQ(runtime.Resources().LoadAsset<PhysicsMaterial>("Materials\\Missing"), nullptr);
}

TEST(PhysicsMaterialTest, CombineModesAndTheirPriority) {
    using M = PhysicsMaterialCombine;
    struct Case {
        float a;
        M ma;
        float b;
        M mb;
        float expected;
    };
    // When the two modes differ, one outranks the other: Average gives way to Minimum, Minimum to
    // Multiply, Multiply to Maximum. So 0.2 Minimum with 0.6 Multiply gives 0.2 * 0.6 = 0.12, not
    // 0.2.
    const Case cases[] = {
        {0.2f, M::Average, 0.6f, M::Average, 0.4f},   {0.2f, M::Minimum, 0.6f, M::Average, 0.2f},
        {0.2f, M::Average, 0.6f, M::Multiply, 0.12f}, {0.2f, M::Multiply, 0.6f, M::Maximum, 0.6f},
        {0.2f, M::Minimum, 0.6f, M::Multiply, 0.12f}, {0.9f, M::Maximum, 0.1f, M::Minimum, 0.9f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PhysicsMaterial::Combine(c.a, c.ma, c.b, c.mb), c.expected, 1e-6f);
        // Swapped arguments must give the same result, as neither collider of a pair comes first.
        EXPECT_NEAR(PhysicsMaterial::Combine(c.b, c.mb, c.a, c.ma), c.expected, 1e-6f);
    }
}

TEST(PhysicsMaterialTest, BadFilesAreRejectedWithTheFileAndField) {
    Testing::TempDir dir;
    struct Case {
        const char* text;
        const char* message;
    };
    // A value above its range, one below, an unknown mode name, a misspelt key, a root that is not
    // an object, and text cut short. For the last one only the file's name is looked for.
    const Case cases[] = {
        {R"({"Bounciness": 1.5})", "'Bounciness'"},
        {R"({"DynamicFriction": -1})", "'DynamicFriction'"},
        {R"({"BounceCombine": "Loudest"})", "'BounceCombine'"},
        {R"({"Bouncyness": 1})", "'Bouncyness'"},
        {R"([1, 2])", "JSON object"},
        {R"({"Bounciness": )", "Broken"},
    };
    for (const Case& c : cases) {
        const auto file = dir.Path() / "Broken.physicsMaterial";
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the load reads it.
        std::ofstream(file) << c.text;
        try {
            PhysicsMaterial::LoadFromFile(file);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find("Broken"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    const auto file = dir.Path() / "Fine.physicsMaterial";
    // A key with a leading underscore passes as a note, unlike the misspelt key above, and the
    // other fields may be left out.
    std::ofstream(file) << R"({"_note": "comments are fine", "StaticFriction": 0.3})";
    EXPECT_FLOAT_EQ(PhysicsMaterial::LoadFromFile(file)->StaticFriction, 0.3f);
}

TEST_F(ProjectDataTest, TemplateFieldsLoadAndCloneWithTheSharedMaterial) {
    runtime.AddSystem<PhysicsWorld>(runtime);
    auto root = TreeBuilder::LoadTemplate(runtime, TestFiles / "Projectile.json");
    auto* sphere = root->GetComponent<SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->Radius(), 0.15f);
    EXPECT_EQ(sphere->Center(), Vector3(0, 0.5f, 0));
    // Pointer equality again: the template holds the cached asset itself, and the clone below must
    // share it too.
    EXPECT_EQ(sphere->Material(), runtime.Resources().LoadAsset<PhysicsMaterial>("Materials\\Bouncy"));
    auto* body = root->GetComponent<Rigidbody>();
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->UseGravity());
    EXPECT_FLOAT_EQ(body->Mass(), 0.2f);
    EXPECT_EQ(body->CollisionDetectionMode(), CollisionDetectionMode::ContinuousDynamic);
    EXPECT_TRUE(root->FindChild("Pickup")->GetComponent<BoxCollider>()->IsTrigger());
    EXPECT_EQ(root->FindChild("Pickup")->GetComponent<BoxCollider>()->Size(), Vector3(1, 2, 3));
    EXPECT_EQ(root->FindChild("Body")->GetComponent<CapsuleCollider>()->Material(), nullptr);
    auto* mover = root->FindChild("Mover")->GetComponent<CharacterController>();
    EXPECT_FLOAT_EQ(mover->Radius(), 0.45f);
    EXPECT_FLOAT_EQ(mover->SkinWidth(), 0.05f);
    EXPECT_FLOAT_EQ(mover->StepOffset(), 0.25f);
    EXPECT_FLOAT_EQ(mover->SlopeLimit(), 40.0f);

    SceneObject& clone = runtime.Instantiate(*root, {1, 2, 3}, Quaternion::Identity());
    auto* cloned = clone.GetComponent<SphereCollider>();
    EXPECT_EQ(cloned->Material(), sphere->Material());
    EXPECT_FLOAT_EQ(cloned->Radius(), 0.15f);
    EXPECT_EQ(clone.GetComponent<Rigidbody>()->CollisionDetectionMode(), CollisionDetectionMode::ContinuousDynamic);
    // The clone is in the world; the template is not.
    EXPECT_EQ(runtime.GetSystem<PhysicsWorld>()->Raycast({1, 10, 3}, {0, -1, 0}, 20)->collider->Host().Name(),
              "Mover");
    // One body for each collider in the clone's tree: sphere, box, capsule and mover. Counting the
    // template's as well would give eight.
    EXPECT_EQ(runtime.GetSystem<PhysicsWorld>()->BodyCount(), 4u);
}

TEST_F(ProjectDataTest, UnknownMaterialInATemplateNamesTheField) {
    try {
        // Needs no physics world: the material is resolved while the template is being read.
        TreeBuilder::LoadTemplate(runtime, TestFiles / "BadMaterial.json");
        ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("BadMaterial.json"), std::string::npos) << m;
        EXPECT_NE(m.find("Material"), std::string::npos) << m;
        EXPECT_NE(m.find("NoSuchThing"), std::string::npos) << m;
    }
}

TEST_F(ProjectDataTest, BadCollisionMatricesAreRejected) {
    Testing::TempDir dir;
    PhysicsWorld& world = runtime.AddSystem<PhysicsWorld>(runtime);
    // Each text breaks one rule: an unknown layer as key, a plain string in place of a list, a
    // pair with one name, an unknown layer in a pair, an unknown rule, and a matrix that is not an
    // object.
    const char* bad[] = {
        R"({"layers": {}, "collisionMatrix": {"meetOnly": {"Nowhere": ["Player"]}}})",
        R"({"layers": {}, "collisionMatrix": {"meetOnly": {"Player": "Default"}}})",
        R"({"layers": {}, "collisionMatrix": {"neverMeet": [["Player"]]}})",
        R"({"layers": {}, "collisionMatrix": {"neverMeet": [["Player", "Ghosts"]]}})",
        R"({"layers": {}, "collisionMatrix": {"alwaysMeet": []}})",
        R"({"layers": {}, "collisionMatrix": []})",
    };
    for (const char* text : bad) {
        // Opening the file again truncates it, so each case replaces the text of the one before.
        std::ofstream(dir.Path() / "Layers.json") << text;
        EXPECT_THROW(world.LoadCollisionMatrix(dir.Path() / "Layers.json"), DataError) << text;
    }
    std::ofstream(dir.Path() / "Layers.json") << R"({"layers": {}})";
    world.LoadCollisionMatrix(dir.Path() / "Layers.json");
    EXPECT_FALSE(world.GetIgnoreLayerCollision(9, 9));  // no matrix: everything meets
}

}  // namespace
