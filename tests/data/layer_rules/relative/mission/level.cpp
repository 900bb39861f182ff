#include "../frontend/main_menu.h"
