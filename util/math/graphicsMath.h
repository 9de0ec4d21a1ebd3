#pragma once

// Everything of the 3D maths in one include.
#include "util/math/matrix.h"
#include "util/math/plane.h"
#include "util/math/quaternion.h"
#include "util/math/vector2.h"
#include "util/math/vector3.h"
#include "util/math/vector4.h"
