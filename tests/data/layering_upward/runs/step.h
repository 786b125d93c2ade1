#pragma once
#include "orbit/clock.h"
