#pragma once

#include <QString>

// Opens the label editor for the item with this display name and absolute path, and returns at once.
void OpenLabelEditor(const QString& name, const QString& path);
