// The game's screens for the mission manager: the newspaper and the war map of the game object, and a game
// without them answering as one that has none.
#include "game/missions/GameMissionScreens.h"
#include "game/newspaper/NewspaperSplash.h"
#include "game/warmap/WarMapScreen.h"
#include "tests/support/game/GameFixtures.h"

#include <filesystem>

namespace {

// A game object with a newspaper and a war map, switched off as Init makes them.
class ScreensGame : public Game {
public:
    void AddScreens() {
        m_newspaper = new NewspaperSplash;
        m_newspaper->SetActive(false);
        AddChild(m_newspaper);
        m_warMap = new WarMapScreen;
        m_warMap->SetActive(false);
        AddChild(m_warMap);
    }
};

class GameMissionScreensTest : public gametest::GameDeviceTest {
protected:
    std::unique_ptr<Game> MakeGame() override { return std::make_unique<ScreensGame>(); }
    GameMissionScreens screens;
};

TEST_F(GameMissionScreensTest, WithoutANewspaperOrAWarMapNothingShows) {
    EXPECT_FALSE(screens.ShowNewspaper(0));
    EXPECT_FALSE(screens.IsNewspaperActive());
    EXPECT_FALSE(screens.ShowWarMap(0));
    EXPECT_FALSE(game->IsWarMapActive());
}

TEST_F(GameMissionScreensTest, TheProvinceShowsItsOwnPageAndThenItsWarMapView) {
    static_cast<ScreensGame&>(*game).AddScreens();
    WorkFolder::CopyGameFile("Newspapers", folder.Root());
    ASSERT_TRUE(screens.ShowNewspaper(5));
    EXPECT_TRUE(screens.IsNewspaperActive());
    EXPECT_EQ(game->GetNewspaper()->GetIndex(), 5);
    game->GetNewspaper()->Hide();
    EXPECT_FALSE(screens.IsNewspaperActive());
    // A province without a page set shows none, and the flow goes on.
    EXPECT_FALSE(screens.ShowNewspaper(12));

    ASSERT_TRUE(screens.ShowWarMap(5));
    EXPECT_TRUE(game->IsWarMapActive());
    EXPECT_EQ(game->GetWarMap()->GetProvince(), 5);
    game->SetWarMapMode(false, -1);
}

} // namespace
