#pragma once
#include <mission/game_manager.h>
