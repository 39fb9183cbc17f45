#pragma once

// The hints of every window: shown 600 ms after the pointer rests, kept 100 s, and switched
// on or off for the whole program by the settings flag DICAS.
namespace velto {

void configurarDicas();      // once at start, after the application exists
void setDicas(bool on);
bool dicas();

} // namespace velto
