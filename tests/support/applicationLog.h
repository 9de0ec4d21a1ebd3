#pragma once

#include <fstream>
#include <sstream>
#include <string>

// All that application.log in the current folder holds: the lines the test
// programs' log sink has written there so far. Empty when there is no log.
inline std::string ReadApplicationLog()
{
    std::ifstream file("application.log", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
