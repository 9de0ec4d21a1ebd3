/*
 * Keeps the one shared chat line and resets it, leaving the caret's timer and visibility as they
 * were.
 */
#include "client/chatInputLine.h"

#include "app/application.h"
#include "platform/input/keyboard.h"

ChatInputLine gChatInputLine;

void CloseChatInputLine()
{
    if (gApplication.mKeyboard != nullptr)
        gApplication.mKeyboard->SetInputString(nullptr);
    gChatInputLine.mOpen = false;
    gChatInputLine.mJustSent = false;
    gChatInputLine.mText.clear();
}
