// One run of every configured task, in its fixed order.

#include "windows/main/Window1.h"

void Window1::RunButton1_Action() {}
