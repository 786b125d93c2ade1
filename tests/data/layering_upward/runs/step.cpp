#include "runs/step.h"
#include "graphics/map.h"
#include "orbit/clock.h"
