#include "machines/bk/bk0010.h"

std::vector<std::string> TBK0010::ScreenText() { return {}; }
