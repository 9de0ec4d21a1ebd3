#pragma once

// The end of a benchmark that drew in a window of its own.

#include "platform/graphics/device3D.h"

#include <memory>

class Window;

// Takes the device from the application, frees it, closes the window and
// gives the storage root back, in that order: the device's resources must
// go before the window they were made on.
void CloseBenchWindow(std::unique_ptr<Device3D>& device, Window*& window);
