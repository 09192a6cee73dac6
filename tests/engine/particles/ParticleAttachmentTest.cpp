// Particle systems that follow a node of a model instance.
#include "engine/core/Engine.h"
#include "engine/core/SettingsTable.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/particles/ParticleManager.h"

#include "tests/support/writers/ModelFixtures.h"

#include <memory>

namespace {

class ParticleAttachmentTest : public modeltest::ModelTestBase {};

} // namespace

TEST_F(ParticleAttachmentTest, SystemsFollowTheirNamedNode) {
    WriteDescription("Models/boat.zk3", modeltest::kBoatDescription);
    Model model;
    model.SetPath("Models\\boat.zk3");
    model.Load();
    ASSERT_GT(model.GetNodeCount(), 4);
    ModelInstance instance(&model, false);
    ParticleManager manager;
    manager.Init();
    struct Case {
        const char* node;
        const char* expectedNode;
    } cases[] = {
        {"muzz", "muzzle"},  // a prefix finds the node
        {"GUN", "gun1"},     // without regard to case
        {"nothing", "root"}, // no such node: node 0
    };
    for (const Case& c : cases) {
        ParticleSystemDef* def = manager.NewDefinition();
        def->nodeName = c.node;
        ParticleSystem* system = manager.StartSystem(def);
        ASSERT_NE(system, nullptr);
        manager.UpdateNodeAttachments(&instance);
        platform::Matrix expected;
        instance.GetNodeWorldMatrix(model.FindNode(c.expectedNode, -1, false), expected);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                EXPECT_EQ(system->matrix.m[i][j], expected.m[i][j]) << c.node;
            }
        }
        manager.EndSystem(system);
    }
    // The muzzle sits 1.5 along x (gun 1, muzzle 0.5 on it), so the attachment really moved the emitter.
    ParticleSystemDef* muzzle = manager.NewDefinition();
    muzzle->nodeName = "muzzle";
    ParticleSystem* flash = manager.StartSystem(muzzle);
    manager.UpdateNodeAttachments(&instance);
    EXPECT_NEAR(flash->matrix.m[3][0], 1.5f, 1e-5f);
    // Systems without a node, and ending ones, keep their matrix.
    ParticleSystemDef* free = manager.NewDefinition();
    ParticleSystem* loose = manager.StartSystem(free);
    loose->matrix.m[3][0] = 77;
    manager.UpdateNodeAttachments(&instance);
    EXPECT_EQ(loose->matrix.m[3][0], 77.0f);
    manager.UpdateNodeAttachments(nullptr);
}
