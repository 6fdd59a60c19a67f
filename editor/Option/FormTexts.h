#pragma once
// Gives every component of a form whose object name is a key of the selected section of the
// interface texts its texts, laid out by the component's class.
#include "editor/Option/EditorTexts.h"

class QWidget;

// texts has the form's section selected. Menu items are the form's actions and menus.
void ApplyFormTexts(QWidget& form, TIniFile& texts, TFormKind kind);
