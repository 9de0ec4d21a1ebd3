#pragma once

// Everything of the 3D maths in one include.
#include "platform/graphics/math/matrix.h"
#include "platform/graphics/math/plane.h"
#include "platform/graphics/math/quaternion.h"
#include "platform/graphics/math/vector2.h"
#include "platform/graphics/math/vector3.h"
#include "platform/graphics/math/vector4.h"
