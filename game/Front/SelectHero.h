#pragma once
// The hero choice screen of a new game: one of the heroes the chosen scenario allows (Knight,
// Baroness, Mystic), the hero's name and coat of arms. The difficulty screen lies over it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TGUI_Window;
class TGUI_GraphicWindow;
class TGUI_Edit;
struct TMapStory;

// 0 none, 1 Knight, 2 Baroness, 3 Mystic: the chosen hero button.
extern int32_t ChosenHero;
extern std::u16string HeroName;
// 1..6: the coat's place in the chosen hero's row; kept between new games.
extern int32_t HeroCoatChoice;
// The coat of arms of the player (an index of the rules' coat icons); 0 none.
extern int32_t PlayerCoat;
// The chosen scenario's data root below the program folder ("\" the program folder itself).
extern std::string ScenarioDataRoot;

// The coats each hero button offers, in the arrows' order.
extern const std::array<std::array<int32_t, 6>, 3> HeroCoatTable;
// The coat of hero 1..3 at choice 1..6; 0 for a hero or choice outside the table.
int32_t HeroCoat_Of(int32_t hero, int32_t choice);
// The arrows' steps: one back (1 wraps to 6), one on (6 wraps to 1).
int32_t HeroCoat_Prev(int32_t choice);
int32_t HeroCoat_Next(int32_t choice);
// The hero kind of the campaign for a hero button: 1 -> 1, 2 -> 6, 3 -> 2; 0 for any other.
int32_t Hero_KindOfButton(int32_t hero);
// Whether the scenario offers hero button 1..3 (header hero flags of kinds 1, 6 and 2).
bool Hero_Offered(const TMapStory& header, int32_t hero);
// The data root of a scenarios folder: the folder without the program folder and its last 10
// characters ("Scenarios\"), at most 64 characters; "\" when nothing is left.
std::string ScenarioDataRoot_Of(std::string_view folder, std::string_view programFolder);

TGUI_GraphicWindow* SelectHero_CreateWindow();
void SelectHero_BuildWindow(TGUI_GraphicWindow& window);
void SelectHero_WindowProc(int32_t code, TGUI_Window* window);
TGUI_GraphicWindow* SelectHero_Window();
// Chooses hero button 1..3 (the same one again only gives the name field the focus).
void SelectHero_Choose(int32_t hero);
void SelectHero_CoatPrev();
void SelectHero_CoatNext();
void SelectHero_ShowCoat();
TGUI_Edit* SelectHero_NameField();
void SelectHero_Free();
