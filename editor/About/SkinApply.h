#pragma once
// Derives the editor's colours from the application's style sheet (the skin) into SkinColours()
// and gives them to the main window's brush and rotate panels and its map progress bar, found by
// their object names ("PanelBrush", "PanelRotate", "ProgressBarMap").
#include "editor/About/SkinColours.h"

class QWidget;

void ApplySkinColours(QWidget& gameEdit);
