#pragma once
// The two hooks the GUI processor runs in every frame step: input recording before the GUI, and
// after it the save writer's hand-over, the pointer shape, the map music, the sound work and F11
// screenshots.
void Frame_BeforeGui();
void Frame_AfterGui();
