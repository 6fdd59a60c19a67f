#pragma once
// TAboutME: the start-up splash with its progress bar and, with other parts shown, the About box.
// Its texts come from section [About] of the interface texts; its two pictures from the editor's
// picture folder.
#include <QDialog>
#include <string>

#include "engine/Tv6_System/IniFile.h"

class TAboutME : public QDialog {
 public:
  // pictureFolder: native path of the folder holding the splash and About pictures, with "/".
  TAboutME(TIniFile& texts, const std::string& pictureFolder, QWidget* parent = nullptr);

 private:
  void FormCreate(TIniFile& texts);
};

inline constexpr char SplashPictureName[] = "RavOzavSplash.png";
inline constexpr char AboutPictureName[] = "RavOzavAbout.png";

// The splash: shown with steps as the progress bar's maximum; each step advances it; closing frees
// it. Splash_Step without a splash does nothing.
void Splash_Show(int32_t steps, TIniFile& texts, const std::string& pictureFolder);
void Splash_Step();
void Splash_Close();
// The splash while it is shown, else nullptr.
TAboutME* Splash_Form();
// The steps counted since Splash_Show (what closing writes as "MaxProgress").
int32_t Splash_StepCount();

// The About box, modal over parent.
void Show_About(QWidget* parent, TIniFile& texts, const std::string& pictureFolder);
