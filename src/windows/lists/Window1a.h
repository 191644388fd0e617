#pragma once

#include "windows/lists/ProfileEditor.h"

#include <QString>
#include <array>

class QGroupBox;
class QLineEdit;
class QToolButton;

// The label editor: eight colour buttons that store a label profile for the item just dropped on the
// Labels list, in one click.
class Window1a : public ProfileEditor {
public:
    Window1a();

    QString xColor; // the chosen label index, "0" to "7"; empty until a colour is chosen

    QGroupBox* GroupBox1 = nullptr;
    std::array<QToolButton*, 8> BevelButton{}; // BevelButton0 .. BevelButton7
    QPushButton* OkayButton1 = nullptr;        // hidden; pushed by the colour buttons
    QLineEdit* TextField1 = nullptr;           // hidden: the dropped item's display name
    QLineEdit* TextField2 = nullptr;           // hidden: the dropped item's absolute path

    // Paints colour button `index` (1 to 7) with its swatch.
    void BevelButton_Open(int index);
    // Chooses label index `index` (0 to 7) and stores the profile.
    void BevelButton_Action(int index);
    void OkayButton1_Action();

    // The swatch colour of label index 1 to 7.
    static QColor SwatchColor(int index);
};

// The label editor: the open one, or a new one, made, placed and shown.
class Window1a& Window1a();

// Opens the label editor for the item with this display name and absolute path, application-modal,
// and returns at once (a drop handler must not wait for the user's choice).
void OpenLabelEditor(const QString& name, const QString& path);
