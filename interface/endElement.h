#pragma once

// Ends a window part the interface made: takes it out of the GUI manager,
// lets go of the interface's reference and clears the pointer, so that a
// second end (a window closed twice, or destroyed after closing) does
// nothing.
template <typename T> void EndElement(T*& element)
{
    if (element == nullptr)
        return;
    element->Destroy();
    element->Release();
    element = nullptr;
}
