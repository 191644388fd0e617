#pragma once

// The pictures of the bundle's Resources folder, one accessor each, named after the picture. A
// picture is read from "<name>.png" the first time its file is found and kept for the rest of the
// program: every later call returns the same object without touching the disk. Until then each call
// looks for the file again, so null means "not there yet", never "given up". Twelve pictures take
// their transparency from "<name>_mask.jpg" (black shows, white is clear) once, when they load; a
// missing mask leaves the picture as it is. The chime is KeenBell13 (resources/Sounds.h).

class QPixmap;

const QPixmap* Background0();
// Starts decoding Background0, the one large picture, on another thread; the first call of
// Background0() takes it from there. It is on screen from the first paint, and decoding it takes
// longer than building most of the window.
void StartLoadingBackground0();
const QPixmap* prefs();
const QPixmap* ToolSettings();
const QPixmap* ToolRun();
const QPixmap* DropPict_32();
const QPixmap* DropFolder_32();
const QPixmap* Folder18();
const QPixmap* Folder18x();
const QPixmap* App18();
const QPixmap* App18x();
const QPixmap* Color0_18();
const QPixmap* Color1_18();
const QPixmap* Color2_18();
const QPixmap* Color3_18();
const QPixmap* Color4_18();
const QPixmap* Color5_18();
const QPixmap* Color6_18();
const QPixmap* Color7_18();
const QPixmap* ColorX_18();
const QPixmap* Globel18();
const QPixmap* Label0();
const QPixmap* Label1();
const QPixmap* Label2();
const QPixmap* Label3();
const QPixmap* Label4();
const QPixmap* Label5();
const QPixmap* Label6();
const QPixmap* Label7();
const QPixmap* LabelX();
const QPixmap* Okay();
const QPixmap* NotOkay();
const QPixmap* Icon_128();
// Starts decoding Icon_128 with its mask on another thread; the first call of Icon_128() takes it
// from there. Every window shows it from the start, and the GUI thread has better things to do then.
void StartLoadingIcon_128();

// The masks; each is read by its picture's accessor only.
const QPixmap* prefs_mask();
const QPixmap* ToolSettings_mask();
const QPixmap* ToolRun_mask();
const QPixmap* DropPict_32_mask();
const QPixmap* Folder18_mask();
const QPixmap* Folder18x_mask();
const QPixmap* App18_mask();
const QPixmap* App18x_mask();
const QPixmap* Globel18_mask();
const QPixmap* Okay_mask();
const QPixmap* NotOkay_mask();
const QPixmap* Icon_128_mask();
