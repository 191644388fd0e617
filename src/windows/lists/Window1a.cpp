#include "windows/lists/Window1a.h"

// Stands in until the label editor comes: a drop on the Labels list adds nothing without it.
void OpenLabelEditor(const QString&, const QString&) {}
