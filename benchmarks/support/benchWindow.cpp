/*
 * Undoes the setup of a drawing benchmark; both pointers end up null, and a null window is
 * skipped.
 */
#include "benchmarks/support/benchWindow.h"

#include "app/application.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"

void CloseBenchWindow(std::unique_ptr<Device3D>& device, Window*& window)
{
    gApplication.mDevice = nullptr;
    device.reset();
    if (window != nullptr)
        DestroyProgramWindow(window);
    window = nullptr;
    GetStorage()->SetRoot("");
}
