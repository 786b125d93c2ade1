#pragma once
#include "runs/step.h"
