/*
 * Holds the two system menus as X-macro lists. Each use defines SUBMENU and ITEM, and every entry
 * expands to one of them in menu order. TREVINDO_SYSTEM_MENUS simply joins the two lists. An
 * ITEM's parent is either the top menu or a submenu named by a SUBMENU that comes earlier in the
 * list, so a use can build each submenu before its items. Every argument is a string literal. It
 * is empty for Plain items, a whole number from "0" to "100" for WithText, and tenths from "0" to
 * "1" for Brightness and MagnifiedTo, whose captions still step by ten. For example, SystemA3_40
 * has the caption "40" and the argument "0.4".
 */
#pragma once

// The entries of the System1 and System2 menus, in menu order: one list from which the menu bar builds
// the menus, the actions layer makes the quick actions, and the main window declares and binds the
// item handlers (an item's handler is its name followed by _Action).
//
// SUBMENU(parent, name, caption): a submenu of the parent menu.
// ITEM(parent, name, caption, kind, action, argument): an item that acts. How it acts:
//   Plain        the script action with no argument;
//   WithText     the script action with the argument as its one text;
//   Brightness   the bundle's brightness tool (MBR) with the argument as the level;
//   MagnifiedTo  magnification on first, then the script action with the argument as its one text.
// Each list is used by defining both macros, expanding the list and undefining them again.

// 17 entries under System1Menu: 13 submenus of two items each and 4 items of their own (30 items).
#define TREVINDO_SYSTEM1_MENU(SUBMENU, ITEM)                                                                 \
    SUBMENU(System1Menu, System00, "Invisible Files")                                                        \
    ITEM(System00, System00Invisible1, "Reveal Invisible Files", Plain, a01RevealInvisible_a, "")            \
    ITEM(System00, System00Invisible0, "Hide Invisible Files", Plain, a01HideInvisible_b, "")                \
    SUBMENU(System1Menu, System01, "Minimize Window")                                                        \
    ITEM(System01, System01MinWin1, "Minimize Window - on", Plain, a02WinDoubleMin_on, "")                   \
    ITEM(System01, System01MinWin0, "Minimize Window - off", Plain, a02WinDoubleMin_off, "")                 \
    ITEM(System1Menu, System02ClearTrash1, "Clear Trash", Plain, a04Trash, "")                               \
    ITEM(System1Menu, System03SecureTrash1, "Clear Trash - Secure", Plain, a03Trash_secure, "")              \
    ITEM(System1Menu, System04RunUpdate1, "Run Sofware Update", Plain, a06SoftUpdate, "")                    \
    SUBMENU(System1Menu, System05, "Auto-hide Dock")                                                         \
    ITEM(System05, System05AutoHide1, "Auto-hide Dock - on", Plain, a07DockHide_on, "")                      \
    ITEM(System05, System05AutoHide0, "Auto-hide Dock - off", Plain, a07DockHide_off, "")                    \
    SUBMENU(System1Menu, System06, "Magnify Dock Icons")                                                     \
    ITEM(System06, System06MagDock1, "Magnify Dock Icons - on", Plain, a08DockMagnify_on, "")                \
    ITEM(System06, System06MagDock0, "Magnify Dock Icons - off", Plain, a08DockMagnify_off, "")              \
    SUBMENU(System1Menu, System07, "Animate Applications In Dock")                                           \
    ITEM(System07, System07AnimDock1, "Animate Applications In Dock - on", Plain, a09DockAnimate_on, "")     \
    ITEM(System07, System07AnimDock0, "Animate Applications In Dock - off", Plain, a09DockAnimate_off, "")   \
    ITEM(System1Menu, System08ScrSaver1, "Start Screen Saver", Plain, a10ScreenSaver, "")                    \
    SUBMENU(System1Menu, System09, "Universal Access/VoiceOver")                                             \
    ITEM(System09, System09UAVoiceOver1, "Universal Access/VoiceOver - on", Plain,                           \
         a21UnivAccessVoiceOver_on, "")                                                                      \
    ITEM(System09, System09UAVoiceOver0, "Universal Access/VoiceOver - off", Plain,                          \
         a21UnivAccessVoiceOver_off, "")                                                                     \
    SUBMENU(System1Menu, System10, "Universal Access/Zoom")                                                  \
    ITEM(System10, System10UAZoom1, "Universal Access/Zoom - on", Plain, a22UnivAccessZoom_on, "")           \
    ITEM(System10, System10UAZoom0, "Universal Access/Zoom - off", Plain, a22UnivAccessZoom_off, "")         \
    SUBMENU(System1Menu, System11, "Date/Time Digital-Analog")                                               \
    ITEM(System11, System11DigitClock1, "Switch To Digital Clock", Plain, a25MenuBarAnalogDig_on, "")        \
    ITEM(System11, System11DigitClock0, "Switch To Analog Clock", Plain, a25MenuBarAnalogDig_off, "")        \
    SUBMENU(System1Menu, System12, "Date/Time 24 Hours")                                                     \
    ITEM(System12, System1224Hour1, "Date/Time 24 Hours - on", Plain, a27MenuBarClock24Hr_on, "")            \
    ITEM(System12, System1224Hour0, "Date/Time 24 Hours - off", Plain, a27MenuBarClock24Hr_off, "")          \
    SUBMENU(System1Menu, System13, "Date/Time Flash Time Separators")                                        \
    ITEM(System13, System13FlashSep1, "Date/Time Flash Time Separators - on", Plain,                         \
         a28MenuBarClockFlash_on, "")                                                                        \
    ITEM(System13, System13FlashSep0, "Date/Time Flash Time Separators - off", Plain,                        \
         a28MenuBarClockFlash_off, "")                                                                       \
    SUBMENU(System1Menu, System14, "Date/Time Show Day Of Week")                                             \
    ITEM(System14, System14DayWeek1, "Date/Time Show Day Of Week - on", Plain, a29MenuBarShowDay_on, "")     \
    ITEM(System14, System14DayWeek0, "Date/Time Show Day Of Week - off", Plain, a29MenuBarShowDay_off, "")   \
    SUBMENU(System1Menu, System15, "Date/Time Display Seconds")                                              \
    ITEM(System15, System15DisplaySecs1, "Date/Time Display Seconds - on", Plain, a30MenuBarDisplaySecs_on,  \
         "")                                                                                                 \
    ITEM(System15, System15DisplaySecs0, "Date/Time Display Seconds - off", Plain,                           \
         a30MenuBarDisplaySecs_off, "")                                                                      \
    SUBMENU(System1Menu, System16, "Output Volume Mute")                                                     \
    ITEM(System16, System16VolMute1, "Output Volume Mute - on", Plain, a11VolumeMute_on, "")                 \
    ITEM(System16, System16VolMute0, "Output Volume Mute - off", Plain, a11VolumeMute_off, "")

// Six submenus under System2Menu: five levels of eleven steps, and the Dock's three sides (58 items).
#define TREVINDO_SYSTEM2_MENU(SUBMENU, ITEM)                                                                 \
    SUBMENU(System2Menu, SystemA0, "Output Volume")                                                          \
    ITEM(SystemA0, SystemA0_min, "Min", WithText, c01OutVolume, "0")                                         \
    ITEM(SystemA0, SystemA0_10, "10", WithText, c01OutVolume, "10")                                          \
    ITEM(SystemA0, SystemA0_20, "20", WithText, c01OutVolume, "20")                                          \
    ITEM(SystemA0, SystemA0_30, "30", WithText, c01OutVolume, "30")                                          \
    ITEM(SystemA0, SystemA0_40, "40", WithText, c01OutVolume, "40")                                          \
    ITEM(SystemA0, SystemA0_50, "50", WithText, c01OutVolume, "50")                                          \
    ITEM(SystemA0, SystemA0_60, "60", WithText, c01OutVolume, "60")                                          \
    ITEM(SystemA0, SystemA0_70, "70", WithText, c01OutVolume, "70")                                          \
    ITEM(SystemA0, SystemA0_80, "80", WithText, c01OutVolume, "80")                                          \
    ITEM(SystemA0, SystemA0_90, "90", WithText, c01OutVolume, "90")                                          \
    ITEM(SystemA0, SystemA0_max, "Max", WithText, c01OutVolume, "100")                                       \
    SUBMENU(System2Menu, SystemA1, "Input Volume")                                                           \
    ITEM(SystemA1, SystemA1_min, "Min", WithText, c08InVolume, "0")                                          \
    ITEM(SystemA1, SystemA1_10, "10", WithText, c08InVolume, "10")                                           \
    ITEM(SystemA1, SystemA1_20, "20", WithText, c08InVolume, "20")                                           \
    ITEM(SystemA1, SystemA1_30, "30", WithText, c08InVolume, "30")                                           \
    ITEM(SystemA1, SystemA1_40, "40", WithText, c08InVolume, "40")                                           \
    ITEM(SystemA1, SystemA1_50, "50", WithText, c08InVolume, "50")                                           \
    ITEM(SystemA1, SystemA1_60, "60", WithText, c08InVolume, "60")                                           \
    ITEM(SystemA1, SystemA1_70, "70", WithText, c08InVolume, "70")                                           \
    ITEM(SystemA1, SystemA1_80, "80", WithText, c08InVolume, "80")                                           \
    ITEM(SystemA1, SystemA1_90, "90", WithText, c08InVolume, "90")                                           \
    ITEM(SystemA1, SystemA1_max, "Max", WithText, c08InVolume, "100")                                        \
    SUBMENU(System2Menu, SystemA2, "Alert Volume")                                                           \
    ITEM(SystemA2, SystemA2_min, "Min", WithText, c09AlertVolume, "0")                                       \
    ITEM(SystemA2, SystemA2_10, "10", WithText, c09AlertVolume, "10")                                        \
    ITEM(SystemA2, SystemA2_20, "20", WithText, c09AlertVolume, "20")                                        \
    ITEM(SystemA2, SystemA2_30, "30", WithText, c09AlertVolume, "30")                                        \
    ITEM(SystemA2, SystemA2_40, "40", WithText, c09AlertVolume, "40")                                        \
    ITEM(SystemA2, SystemA2_50, "50", WithText, c09AlertVolume, "50")                                        \
    ITEM(SystemA2, SystemA2_60, "60", WithText, c09AlertVolume, "60")                                        \
    ITEM(SystemA2, SystemA2_70, "70", WithText, c09AlertVolume, "70")                                        \
    ITEM(SystemA2, SystemA2_80, "80", WithText, c09AlertVolume, "80")                                        \
    ITEM(SystemA2, SystemA2_90, "90", WithText, c09AlertVolume, "90")                                        \
    ITEM(SystemA2, SystemA2_max, "Max", WithText, c09AlertVolume, "100")                                     \
    SUBMENU(System2Menu, SystemA3, "Monitor Brightness")                                                     \
    ITEM(SystemA3, SystemA3_min, "Min", Brightness, MBR, "0")                                                \
    ITEM(SystemA3, SystemA3_10, "10", Brightness, MBR, "0.1")                                                \
    ITEM(SystemA3, SystemA3_20, "20", Brightness, MBR, "0.2")                                                \
    ITEM(SystemA3, SystemA3_30, "30", Brightness, MBR, "0.3")                                                \
    ITEM(SystemA3, SystemA3_40, "40", Brightness, MBR, "0.4")                                                \
    ITEM(SystemA3, SystemA3_50, "50", Brightness, MBR, "0.5")                                                \
    ITEM(SystemA3, SystemA3_60, "60", Brightness, MBR, "0.6")                                                \
    ITEM(SystemA3, SystemA3_70, "70", Brightness, MBR, "0.7")                                                \
    ITEM(SystemA3, SystemA3_80, "80", Brightness, MBR, "0.8")                                                \
    ITEM(SystemA3, SystemA3_90, "90", Brightness, MBR, "0.9")                                                \
    ITEM(SystemA3, SystemA3_max, "Max", Brightness, MBR, "1")                                                \
    SUBMENU(System2Menu, SystemA4, "Dock Maximum Magnification Size")                                        \
    ITEM(SystemA4, SystemA4_min, "Min", MagnifiedTo, c06DockMagnifySize, "0")                                \
    ITEM(SystemA4, SystemA4_10, "10", MagnifiedTo, c06DockMagnifySize, "0.1")                                \
    ITEM(SystemA4, SystemA4_20, "20", MagnifiedTo, c06DockMagnifySize, "0.2")                                \
    ITEM(SystemA4, SystemA4_30, "30", MagnifiedTo, c06DockMagnifySize, "0.3")                                \
    ITEM(SystemA4, SystemA4_40, "40", MagnifiedTo, c06DockMagnifySize, "0.4")                                \
    ITEM(SystemA4, SystemA4_50, "50", MagnifiedTo, c06DockMagnifySize, "0.5")                                \
    ITEM(SystemA4, SystemA4_60, "60", MagnifiedTo, c06DockMagnifySize, "0.6")                                \
    ITEM(SystemA4, SystemA4_70, "70", MagnifiedTo, c06DockMagnifySize, "0.7")                                \
    ITEM(SystemA4, SystemA4_80, "80", MagnifiedTo, c06DockMagnifySize, "0.8")                                \
    ITEM(SystemA4, SystemA4_90, "90", MagnifiedTo, c06DockMagnifySize, "0.9")                                \
    ITEM(SystemA4, SystemA4_max, "Max", MagnifiedTo, c06DockMagnifySize, "1")                                \
    SUBMENU(System2Menu, SystemA5, "Dock Position")                                                          \
    ITEM(SystemA5, SystemA5_left, "Left", Plain, c07DockPosition1, "")                                       \
    ITEM(SystemA5, SystemA5_bot, "Bottom", Plain, c07DockPosition2, "")                                      \
    ITEM(SystemA5, SystemA5_right, "Right", Plain, c07DockPosition3, "")

// Both menus' entries, System1 first.
#define TREVINDO_SYSTEM_MENUS(SUBMENU, ITEM)                                                                 \
    TREVINDO_SYSTEM1_MENU(SUBMENU, ITEM) TREVINDO_SYSTEM2_MENU(SUBMENU, ITEM)

// For a use that needs only the items, or only the submenus.
#define TREVINDO_NO_SUBMENU(parent, name, caption)
// Both empty macros take the same parameters as the macro they stand in for, so either one can be
// passed in its place. For example, passing TREVINDO_NO_ITEM as ITEM leaves only the SUBMENU
// expansions.
#define TREVINDO_NO_ITEM(parent, name, caption, kind, action, argument)
