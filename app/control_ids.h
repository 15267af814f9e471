#pragma once
// Window classes and control ids of the main window. The UI tests find the
// controls by these ids, so they are part of what the window promises.

#include "win32/controls/class_names.h"

#define TARVELO_MAIN_CLASS "TForm1"
#define TARVELO_APP_CLASS "TApplication"

enum ControlId {
    IdPanel1 = 100,
    IdImage1 = 101,
    IdTabbedNotebook1 = 102,
    IdPage0 = 110,  // each page's id is IdPage0 plus its index
    IdLbLevel = 200,
    IdComboBox1 = 201,
    IdSpeedButton1 = 202,  // &Run
    IdSpeedButton2 = 203,  // Re&sult
    IdSpeedButton3 = 204,  // &Exit
    IdLabel1 = 210,
    IdSeBots = 211,  // an Edit with a TSpinButton child
    IdLabel2 = 212,
    IdSeTime = 213,
    IdLbAufloesung = 220,
    IdComboBox2 = 221,
    IdLabel3 = 222,
    IdCbSound = 223,
    IdLbAbout = 230,
    IdSpinButton = win32::SpinButtonId,  // the arrows inside each spin edit
};
