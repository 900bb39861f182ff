#include "platform/media/input.h"
#include <platform/core/engine.h>
