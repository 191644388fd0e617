// BEFORE EDITING: read /work/HOUSE_RULES.txt now and follow it (build in your own build folder, no git commits, no mention of the specification in code). Delete this line when you replace this file.
// One run of every configured task, in its fixed order.

#include "windows/main/Window1.h"

void Window1::RunButton1_Action() {}
