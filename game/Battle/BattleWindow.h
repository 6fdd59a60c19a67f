#pragma once
// The battle window, built once in code: the corner buttons, the action bar's slots, the field
// object that takes the mouse, the log panel and the effects manager.
void Battle_CreateWindow();
