#pragma once
// The program's version, fed to the version block and the manifest.

#define TARVELO_FILE_VERSION 0, 2, 0, 35
#define TARVELO_FILE_VERSION_TEXT "0.2.0.35"
#define TARVELO_PRODUCT_VERSION 0, 2, 0, 35
#define TARVELO_PRODUCT_VERSION_TEXT "0.1.0.0"
#define TARVELO_MAKERS "Brannoc & Kessaly"
#define TARVELO_CONTACT "tarvelo@example.org"
