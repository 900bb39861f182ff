// Every allowed form: down the layers by quotes, angles and a relative path, a header beside the file, and
// library headers.
#include "level.h"
#include "platform/core/engine.h"
#include <platform/ui/button.h>
#include "../common/bus_look.h"
#include <vector>
#include <gtest/gtest.h>
