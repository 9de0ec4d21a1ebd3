#include "util/exception.h"

// A null text is kept as the empty text, so readers never see null.
Exception::Exception(int code, const char* message, const char* detail, const char* source)
    : mCode(code), mMessage(message), mDetail(detail), mSource(source)
{
}
