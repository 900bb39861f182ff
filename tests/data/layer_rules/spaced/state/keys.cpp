#include "mission/game_manager.h"
