#include "base/console_pause.h"

#include <iostream>

namespace QZ_Util {

void WaitForEnter() {
    std::cout << "hit the enter key ...." << std::flush;
    if (std::cin.get() == std::char_traits<char>::eof()) std::cin.clear();  // later reads start afresh
    std::cout << std::endl;
}

}  // namespace QZ_Util
