/*
 * Holds the session in a function-local static, initialised once even across threads.
 */
#include "game/Shell/GameSession.h"

TGameSession& GameSession() {
  static TGameSession session(GameMap(), GameRules());
  return session;
}
