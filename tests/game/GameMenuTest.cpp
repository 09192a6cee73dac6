// The game object's menu keys: Esc opens the in-game menu when no dialog is shown (pausing a single-player
// game, not a networked one) and does nothing while one is shown.
#include "engine/core/MemoryManager.h"
#include "engine/net/NetSession.h"
#include "engine/ui/UIDialog.h"
#include "game/Game.h"
#include "game/newspaper/NewspaperSplash.h"
#include "game/warmap/WarMapScreen.h"
#include "platform/headless/ScriptedPeerSession.h"
#include "tests/support/engine/UITestFixture.h"

#include <memory>

namespace {

// A game object with the engine's text and texture managers and a UI manager, without the rest of Init.
class MenuGame : public Game {
public:
    void SetManagers(TextureManager* textures, TextManager* texts) {
        m_textureManager = textures;
        m_textManager = texts;
    }
    UIManager* AddUIManager() {
        m_uiManager = new UIManager(IsSinglePlayerSession);
        AddChild(m_uiManager);
        return m_uiManager;
    }
    // The newspaper and the war map, switched off as Init makes them.
    void AddScreens() {
        m_newspaper = new NewspaperSplash;
        m_newspaper->SetActive(false);
        AddChild(m_newspaper);
        m_warMap = new WarMapScreen;
        m_warMap->SetActive(false);
        AddChild(m_warMap);
    }
    ~MenuGame() override {
        m_uiManager = nullptr;
        m_newspaper = nullptr;
        m_warMap = nullptr;
    }
};

class GameMenuTest : public UITestFixtureOf<MenuGame> {
protected:
    void SetUp() override {
        UITestFixtureOf<MenuGame>::SetUp();
        ASSERT_EQ(MemInit(), 0);
        WriteImagesAndEmptyDialogs();
        ui = engine->AddUIManager();
    }
    void TearDown() override {
        session.reset();
        platform::SetPeerSessionFactory(nullptr);
        UITestFixtureOf<MenuGame>::TearDown();
        _MemShutdown();
    }
    void Host() {
        platform::headless::ScriptedPeerSession::Install();
        session = std::make_unique<NetSession>();
        ASSERT_EQ(session->Host(NetSession::kTcpIpPort).code, 0);
    }
    UIManager* ui = nullptr;
    std::unique_ptr<NetSession> session;
};

TEST_F(GameMenuTest, EscOpensTheInGameMenuOnlyWhenNoDialogIsShown) {
    engine->OnChar('x');
    EXPECT_EQ(ui->GetActiveDialog(), nullptr);
    engine->OnChar(27);
    ASSERT_NE(ui->GetActiveDialog(), nullptr);
    EXPECT_STREQ(ui->GetActiveDialog()->GetName(), "IngameMenu");
    EXPECT_TRUE(engine->IsUIActive());
    EXPECT_TRUE(engine->IsPaused()) << "a single-player game pauses";

    ASSERT_TRUE(ui->ActivateDialog("MainMenu", true));
    engine->OnChar(27);
    EXPECT_STREQ(ui->GetActiveDialog()->GetName(), "MainMenu") << "Esc on a shown dialog opens nothing";

    ui->Hide();
    EXPECT_FALSE(engine->IsUIActive());
    EXPECT_FALSE(engine->IsPaused());
}

TEST_F(GameMenuTest, EscOpensNoMenuWhileANewspaperPageOrTheWarMapShows) {
    engine->AddScreens();
    NewspaperSplash* newspaper = engine->GetNewspaper();
    newspaper->SceneNode::SetActive(true);
    engine->OnChar(27);
    EXPECT_EQ(ui->GetActiveDialog(), nullptr) << "under a newspaper page";
    newspaper->SceneNode::SetActive(false);

    engine->GetWarMap()->SceneNode::SetActive(true);
    ASSERT_TRUE(engine->IsWarMapActive());
    engine->OnChar(27);
    EXPECT_EQ(ui->GetActiveDialog(), nullptr) << "on the war map";
    engine->GetWarMap()->SceneNode::SetActive(false);

    engine->OnChar(27);
    ASSERT_NE(ui->GetActiveDialog(), nullptr);
    EXPECT_STREQ(ui->GetActiveDialog()->GetName(), "IngameMenu");
}

TEST_F(GameMenuTest, ANetworkedGameKeepsRunningBehindTheMenu) {
    Host();
    ASSERT_FALSE(IsSinglePlayerSession());
    engine->OnChar(27);
    ASSERT_NE(ui->GetActiveDialog(), nullptr);
    EXPECT_STREQ(ui->GetActiveDialog()->GetName(), "IngameMenu");
    EXPECT_TRUE(engine->IsUIActive());
    EXPECT_FALSE(engine->IsPaused());
}

} // namespace
