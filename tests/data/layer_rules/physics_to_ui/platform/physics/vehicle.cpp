#include "../ui/button.h"
