#include "platform/media/input.h"
