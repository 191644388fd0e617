/*
 * Holds the table that sets the four item lists apart, built on first call and kept for the whole
 * program. Its entries stand in ItemListIndex order, and each one ties a list to its controls on
 * the main window, its table, its select columns and its menu.
 */
#include "windows/lists/ItemLists.h"

#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

const std::array<ItemList, 4>& ItemLists() {
    // Pages 3 to 6 of TabPanel1. Labels selects nine columns, with lColor before the date, so its
    // ID is read from LabelId (8) where the others use Id (7); its height of 260 puts the button
    // and path field at 330 instead of 350.
    static const std::array<ItemList, 4> lists = {{
        {&Window1::ListboxB1, "ListboxB1", 3, " \t \tFolders\tPaths\tfEnabled\tDate\tTime", 280, "xFolders",
         "f1, f2, fName, fAddress, fEnable, theDate, theTime, ID", "fName,fAddress,fEnable", ListCell::Id,
         &Window1::UpdateButton3, &Window1::Timer1B, "Timer1B", "List1Menu", &WindowP::EditFieldA3,
         &Window1::RemoveButtonB1, "RemoveButtonB1", &Window1::TextFieldB1, "TextFieldB1"},
        {&Window1::ListboxD1, "ListboxD1", 4, " \t \tApplications\tPaths\tfEnabled\tDate\tTime", 280, "xApps",
         "a1, a2, aName, aAddress, aEnable, theDate, theTime, ID", "aName,aAddress,aEnable", ListCell::Id,
         &Window1::UpdateButton4, &Window1::Timer1D, "Timer1D", "List2Menu", &WindowP::EditFieldA4,
         &Window1::RemoveButtonD1, "RemoveButtonD1", &Window1::TextFieldD1, "TextFieldD1"},
        {&Window1::ListboxE1, "ListboxE1", 5, " \t \tApplications\tPaths\tEnabled\tColor\tDate\tTime", 260,
         "xLabels", "l1, l2, lName, lAddress, lEnable, lColor, theDate, theTime, ID",
         "lName,lAddress,lEnable,lColor", ListCell::LabelId, &Window1::UpdateButton5, &Window1::Timer1E,
         "Timer1E", "List3Menu", &WindowP::EditFieldA5, &Window1::RemoveButtonE1, "RemoveButtonE1",
         &Window1::TextFieldE1, "TextFieldE1"},
        {&Window1::ListboxG1, "ListboxG1", 6, " \t \tWebsites\tURLs\tfEnabled\tDate\tTime", 280, "xURLs",
         "u1, u2, uName, uAddress, uEnable, theDate, theTime, ID", "uName,uAddress,uEnable", ListCell::Id,
         &Window1::UpdateButton7, &Window1::Timer1G, "Timer1G", "List4Menu", &WindowP::EditFieldA8,
         &Window1::RemoveButtonG1, "RemoveButtonG1", &Window1::TextFieldG1, "TextFieldG1"},
    }};
    // The same static array is returned every time, so callers can tell which list they hold by
    // comparing its address with &ItemLists()[kOpenList] and the like.
    return lists;
}
