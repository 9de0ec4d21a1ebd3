#pragma once

#include "util/string.h"

// The error object that the engine layers and the socket layer throw (by
// value; catch it by reference). Callers show or log its message.
class Exception
{
public:
    Exception(int code, const char* message, const char* detail = "", const char* source = "");

    int GetCode() const { return mCode; }
    const char* GetMessage() const { return mMessage.GetText(); }
    const char* GetDetail() const { return mDetail.GetText(); }
    const char* GetSource() const { return mSource.GetText(); }

    int mCode;
    String mMessage;
    String mDetail;
    String mSource;
};
